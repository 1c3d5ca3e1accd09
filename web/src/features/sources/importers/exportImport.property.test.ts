import { File as StreamingFile } from "node:buffer";
import fc from "fast-check";
import { zipSync, type Zippable } from "fflate";
import { describe, expect, it } from "vitest";
import { EXPORT_SIZE_LIMIT, exportTexts } from "./conversationExport";
import { importExportFiles, type ExportProgress } from "./exportImport";
import { readFileText } from "./exportText";
import { expectBoundedResult, expectOwnSentence, exportJson, ids, isWellFormed, text, writableConversations } from "../../../testing/importerProperties";

const NOW = new Date("2026-05-06T07:08:09.010Z");
const LATER = new Date("2030-01-01T00:00:00.000Z");
const encoder = new TextEncoder();
const BOM = new Uint8Array([0xef, 0xbb, 0xbf]);

// What a conversations file may hold: an export (with or without a byte-order mark), any text,
// any bytes, any JSON.
const content = fc.oneof(
  { weight: 12, arbitrary: fc.tuple(writableConversations, fc.boolean()).map(([value, bom]) => concat(bom ? BOM : new Uint8Array(0), encoder.encode(exportJson(value)))) },
  { weight: 1, arbitrary: text.map((one) => encoder.encode(one)) },
  { weight: 1, arbitrary: fc.uint8Array({ maxLength: 64 }) },
  { weight: 1, arbitrary: fc.jsonValue({ maxDepth: 2 }).map((value) => encoder.encode(JSON.stringify(value))) },
);

const fileName = fc.oneof(
  {
    weight: 4,
    arbitrary: fc.constantFrom("conversations.json", "conversations-000.json", "conversations-001.json", "conversations-2.json", "CONVERSATIONS-010.JSON"),
  },
  { weight: 1, arbitrary: fc.constantFrom("conversations-.json", "conversations-99999999999999999999.json", "chat.html", "user.json", "notes") },
  { weight: 1, arbitrary: fc.string({ maxLength: 12 }) },
);

const memberPath = fc.oneof(
  {
    weight: 3,
    arbitrary: fc.constantFrom("conversations.json", "Export/conversations-000.json", "a/b/conversations-001.json", "x\\conversations-3.json", "chat.html"),
  },
  { weight: 1, arbitrary: fc.string({ minLength: 1, maxLength: 12 }) },
);

// What the user may pick: conversations files and others, zips of them (or of nothing), any
// bytes called a zip, and now and then a file claiming more than the limit.
const oversized = fc.oneof({ weight: 9, arbitrary: fc.constant(false) }, { weight: 1, arbitrary: fc.constant(true) });
const picked = fc.oneof(
  { weight: 4, arbitrary: fc.record({ kind: fc.constant("file" as const), name: fileName, bytes: content, oversized }) },
  {
    weight: 2,
    arbitrary: fc.record({
      kind: fc.constant("zip" as const),
      name: fileName,
      members: fc.array(fc.record({ path: memberPath, bytes: content, level: fc.constantFrom(0 as const, 6 as const) }), { maxLength: 3 }),
      oversized,
    }),
  },
  {
    weight: 1,
    arbitrary: fc.record({ kind: fc.constant("bytes named .zip" as const), name: fileName, bytes: fc.uint8Array({ maxLength: 64 }), oversized }),
  },
);

type Picked = typeof picked extends fc.Arbitrary<infer T> ? T : never;

function concat(...parts: Uint8Array[]): Uint8Array {
  const joined = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) joined.set(part, (at += part.length) - part.length);
  return joined;
}

// Node's File streams piece by piece, as a browser's does; jsdom's has no stream.
function toFiles(pick: Picked): { file: File; texts: Uint8Array[] } {
  let made: { bytes: Uint8Array; name: string; type: string; texts: Uint8Array[] };
  if (pick.kind === "zip") {
    const entries: Zippable = {};
    for (const member of pick.members) entries[member.path] = [member.bytes, { level: member.level }];
    made = { bytes: zipSync(entries), name: `${pick.name}.zip`, type: "application/zip", texts: pick.members.map((m) => m.bytes) };
  } else if (pick.kind === "file") {
    made = { bytes: pick.bytes, name: pick.name, type: "application/json", texts: [pick.bytes] };
  } else {
    made = { bytes: pick.bytes, name: `${pick.name}.zip`, type: "", texts: [] };
  }
  const file = new StreamingFile([made.bytes as Uint8Array<ArrayBuffer>], made.name, { type: made.type });
  if (pick.oversized) Object.defineProperty(file, "size", { value: EXPORT_SIZE_LIMIT + 1 });
  return { file: file as unknown as File, texts: made.texts };
}

// The importer's own sentences, and the JSON reader's message for any text it might parse.
function allowedFailures(texts: Uint8Array[]): Set<string> {
  const allowed = new Set<string>([exportTexts.tooLarge, exportTexts.notAnExport, exportTexts.noUserMessages]);
  for (const bytes of texts) {
    try {
      JSON.parse(new TextDecoder().decode(bytes));
    } catch (failure) {
      allowed.add((failure as Error).message);
    }
  }
  return allowed;
}

async function attempt(files: File[], now: Date) {
  const progress: ExportProgress[] = [];
  try {
    return { result: await importExportFiles(files, now, (step) => progress.push(step)), progress };
  } catch (failure) {
    return { failure, progress };
  }
}

describe("importing any picked files as an export", () => {
  it("gives a bounded result with the same ids each time, or one of its sentences", async () => {
    await fc.assert(
      fc.asyncProperty(fc.array(picked, { minLength: 1, maxLength: 3 }), async (picks) => {
        const made = picks.map(toFiles);
        const files = made.map((one) => one.file);
        const first = await attempt(files, NOW);
        const fractions = first.progress.flatMap((step) => (step.phase === "reading" ? [step.fraction] : []));
        expect(fractions).toEqual([...fractions].sort((a, b) => a - b));
        expect(fractions.every((fraction) => fraction >= 0 && fraction <= 1)).toBe(true);
        if (!first.result) {
          expectOwnSentence(first.failure, allowedFailures(made.flatMap((one) => one.texts)));
          return;
        }
        expectBoundedResult(first.result, NOW);
        const again = await attempt(files, LATER);
        expect(again.result && ids(again.result)).toEqual(ids(first.result));
      }),
      { numRuns: 60 },
    );
  });
});

describe("reading any bytes as UTF-8, in any pieces", () => {
  it("gives the one-pass decoding: well-formed, with no leading byte-order mark", async () => {
    const pieces = fc.array(fc.oneof(fc.uint8Array({ maxLength: 40 }), text.map((one) => encoder.encode(one)), fc.constant(BOM)), { maxLength: 6 });
    await fc.assert(
      fc.asyncProperty(pieces, async (parts) => {
        const seen: number[] = [];
        const blob = new StreamingFile(parts as Uint8Array<ArrayBuffer>[], "conversations.json");
        const read = await readFileText(blob as unknown as Blob, (fraction) => seen.push(fraction));
        expect(read).toBe(new TextDecoder().decode(concat(...parts)));
        expect(isWellFormed(read)).toBe(true);
        expect(seen).toEqual([...seen].sort((a, b) => a - b));
      }),
      { numRuns: 100 },
    );
  });
});
