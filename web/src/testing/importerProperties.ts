// Arbitraries and checks shared by the importers' property tests: exports of every shape an
// importer may be handed, and what any import result must hold whatever it came from.

import fc from "fast-check";
import { expect } from "vitest";
import { createEmptySnapshot, isSnapshotValid, mergeImport, type ImportResult } from "../core/snapshot";

export const BODY_BOUND = 4000;
export const DOCUMENT_BOUND = 240;

const encoder = new TextEncoder();
const decoder = new TextDecoder("utf-8", { ignoreBOM: true });

export function utf8Length(text: string): number {
  return encoder.encode(text).length;
}

// A text survives a trip through UTF-8 unchanged exactly when it holds no lone surrogate.
export function isWellFormed(text: string): boolean {
  return decoder.decode(encoder.encode(text)) === text;
}

// Characters that reach every branch of the cuts and the whitespace rule: ASCII, ECMAScript
// white space (and U+0085, which is not), two- and three-byte letters, letters whose lower
// case is longer, astral pairs, and both halves of a pair standing alone.
const character = fc.oneof(
  fc.constantFrom("a", "Z", "0", "|", '"', "\\", "\u0000"),
  fc.constantFrom(" ", "\t", "\n", "\r", "\u00a0", "\u2028", "\u3000", "\ufeff", "\u0085"),
  fc.constantFrom("ж", "é", "ß", "İ", "我", "ॐ", "\u0800", "\u07ff", "\ufffd"),
  fc.constantFrom("😀", "🌷", "𝕏", "\u{10ffff}"),
  fc.constantFrom("\ud83d", "\ude00", "\udbff", "\udc00"),
);

const shortText = fc.string({ unit: character, maxLength: 24 });

// Past both body bounds in every width: a few characters repeated thousands of times.
const hugeText = fc
  .record({ pattern: fc.string({ unit: character, minLength: 1, maxLength: 5 }), times: fc.integer({ min: 800, max: 5000 }) })
  .map(({ pattern, times }) => pattern.repeat(times));

export const text = fc.oneof({ weight: 6, arbitrary: shortText }, { weight: 1, arbitrary: hugeText });

const oddValue = fc.oneof(
  fc.constantFrom(undefined, null, true, false, 0, -1, "", [], {}),
  fc.anything({ maxDepth: 2 }),
);

// Seconds and milliseconds on both sides of where one turns into the other and of the edge of
// what a Date can hold, strings a Date reads or cannot, and values that are no time at all.
const time = fc.oneof(
  fc.constantFrom(1e10, 1e10 + 1, -1e10, 8.64e12, 8.64e12 + 1, 8.64e15, 8.64e15 + 1, -8.64e15, 0.5, -0.0015, 1e300),
  fc.constantFrom(NaN, Infinity, -Infinity),
  fc.double(),
  fc.date({ noInvalidDate: true }).map((date) => date.getTime()),
  fc.date({ noInvalidDate: true }).map((date) => date.getTime() / 1000),
  fc.date({ noInvalidDate: true }).map((date) => date.toISOString()),
  fc.constantFrom("2024-01-01", "2024-01-01T10:00:00", "2024-02-30", "+275760-09-13T00:00:00.000Z", "not a date", ""),
  oddValue,
);

// A list nested deeper than any writer can recurse. JSON.stringify cannot write one, so the
// exports for the file road carry a stand-in that exportJson writes out as brackets.
// Deeper than V8's writer reaches on a page's thread (about 5000), not much more: building
// one costs time.
const depth = fc.integer({ min: 1, max: 6000 });
const DEEP = "\u0000deep";

const deepList = depth.map((levels) => {
  let value: unknown = [];
  for (let i = 0; i < levels; i++) value = [value];
  // fast-check would print a counterexample by recursing into it.
  return Object.defineProperty(value, fc.toStringMethod, { value: () => `<a list ${levels} deep>` });
});

export function exportJson(value: unknown): string {
  return JSON.stringify(value).replace(/\{"\\u0000deep":(\d+)\}/g, (_whole, levels: string) => {
    const n = Number(levels);
    return "[".repeat(n + 1) + "]".repeat(n + 1);
  });
}

const role = fc.oneof(
  { weight: 4, arbitrary: fc.constantFrom("user", "User", " USER\t") },
  { weight: 2, arbitrary: fc.constantFrom("assistant", "system", "tool", "İ", "") },
  { weight: 1, arbitrary: fc.oneof(shortText, oddValue) },
);

// Whole-number names on both sides of 2^32 - 1, where JSON.parse stops ordering them, names
// with leading zeros, and any other.
const nodeName = fc.oneof(
  fc.constantFrom("0", "1", "10", "007", "4294967294", "4294967295", "4294967296", "99999999999999999999", "-1", "1.5"),
  fc.string({ maxLength: 8 }),
);

// Enough user messages in one conversation to pass the bound of 240, cheaply.
const crowdedConversation = fc
  .record({ count: fc.integer({ min: 200, max: 400 }), words: shortText, role })
  .map(({ count, words, role }) => ({
    id: "crowded",
    mapping: Object.fromEntries(
      Array.from({ length: count }, (_, i) => [
        `n${i}`,
        { message: { id: i, author: { role: i % 3 === 0 ? role : "user" }, content: { parts: [words, String(i)] } } },
      ]),
    ),
  }));

function exportsWith(deep: fc.Arbitrary<unknown>) {
  const identifier = fc.oneof(
    { weight: 3, arbitrary: shortText },
    { weight: 1, arbitrary: fc.oneof(fc.integer(), fc.double(), fc.jsonValue({ maxDepth: 3 }), oddValue) },
    { weight: 1, arbitrary: deep },
  );
  const message = fc.record(
    {
      id: identifier,
      author: fc.oneof({ weight: 4, arbitrary: fc.record({ role }) }, oddValue),
      content: fc.oneof(
        { weight: 4, arbitrary: fc.record({ parts: fc.array(fc.oneof(text, oddValue), { maxLength: 4 }) }) },
        oddValue,
      ),
      create_time: time,
    },
    { requiredKeys: ["author", "content"] },
  );
  const node = fc.oneof({ weight: 6, arbitrary: fc.record({ message }) }, oddValue);
  const conversation = fc.record(
    {
      id: identifier,
      title: fc.oneof(text, oddValue),
      create_time: time,
      update_time: time,
      mapping: fc.oneof({ weight: 6, arbitrary: fc.dictionary(nodeName, node, { maxKeys: 8 }) }, oddValue),
    },
    { requiredKeys: ["mapping"] },
  );
  return fc.array(
    fc.oneof({ weight: 8, arbitrary: conversation }, { weight: 1, arbitrary: crowdedConversation }, { weight: 1, arbitrary: oddValue }),
    { maxLength: 5 },
  );
}

// Any value as a whole export: mostly lists of conversations, sometimes anything at all.
export const exportValue = fc.oneof({ weight: 9, arbitrary: exportsWith(deepList) }, { weight: 1, arbitrary: fc.jsonValue({ maxDepth: 3 }) });

// Lists of conversations for exportJson to write.
export const writableConversations = exportsWith(depth.map((levels) => ({ [DEEP]: levels })));

export function ids(result: ImportResult): string[] {
  return result.documents.map((document) => document.id);
}

// What every import result holds, whatever it was made from: well-formed text everywhere,
// bodies within both bounds, at most 240 documents, counts that agree, and a snapshot the
// page's own check accepts.
export function expectBoundedResult(result: ImportResult, now: Date): void {
  const { source, documents, warnings } = result;
  expect(documents.length).toBeLessThanOrEqual(DOCUMENT_BOUND);
  expect(source.documentCount).toBe(documents.length);
  expect(source.recordCount).toBeGreaterThanOrEqual(documents.length);
  const texts = [source.id, source.kind, source.title, source.summary, source.connectedAt, ...warnings];
  // Gathered first and compared once: a result holds up to 240 documents.
  const faults: string[] = [];
  for (const document of documents) {
    const { id, body, preview, updatedAt } = document;
    if (body.length > BODY_BOUND || utf8Length(body) > BODY_BOUND) faults.push(`${id}: body over the bounds`);
    if (document.sourceId !== source.id) faults.push(`${id}: another source`);
    if (updatedAt !== null && new Date(updatedAt).toISOString() !== updatedAt) faults.push(`${id}: time ${updatedAt}`);
    texts.push(id, document.title, preview, body, ...document.tags);
  }
  for (const one of texts) if (!isWellFormed(one)) faults.push(`not well-formed: ${JSON.stringify(one.slice(0, 40))}`);
  expect(faults).toEqual([]);
  expect(isSnapshotValid(mergeImport(createEmptySnapshot(now), result, now))).toBe(true);
}

// The one failure an importer may give: an Error whose message is one of its own sentences.
export function expectOwnSentence(failure: unknown, sentences: ReadonlySet<string>): void {
  expect(failure).toBeInstanceOf(Error);
  expect(sentences).toContain((failure as Error).message);
}
