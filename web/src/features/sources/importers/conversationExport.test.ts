import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import {
  exportSuccessText,
  exportTexts,
  messageText,
  normalizeText,
  readConversationExport,
  stableId,
  toIsoTime,
} from "./conversationExport";
import { importExportFiles } from "./exportImport";
import { readPickedFiles } from "./exportFile";
import { platformTexts } from "../../../core/platformTexts";
import { createEmptySnapshot, isSnapshotValid, mergeImport } from "../../../core/snapshot";

const NOW = new Date("2026-03-04T05:06:07.089Z");

type Node = { message: unknown };
let nodeCounter = 0;
function msg(role: unknown, parts: unknown[], extra: Record<string, unknown> = {}): Node {
  nodeCounter++;
  const author = role === undefined ? {} : { author: { role } };
  return { message: { id: `m${nodeCounter}`, ...author, content: { parts }, ...extra } };
}
function conversation(nodes: Node[], extra: Record<string, unknown> = {}) {
  const mapping: Record<string, Node> = {};
  nodes.forEach((node, i) => (mapping[`node-${i}`] = node));
  return { id: "c1", title: "Plans", mapping, ...extra };
}
function userMessages(count: number) {
  return Array.from({ length: count }, (_, i) => msg("user", [`message ${i}`]));
}

describe("normalizeText", () => {
  it.each([
    ["collapses every whitespace kind", "\t a\u00a0\u2028b\u3000\ufeff\u205f c \r\n", 100, "a b c"],
    ["keeps U+0085, which is not whitespace here", "a\u0085b", 100, "a\u0085b"],
    ["cuts last, so a trailing space may stay", "ab   cd", 3, "ab "],
    ["non-strings give the empty text", 42, 100, ""],
    ["a cut inside a surrogate pair drops the lone half", "a😀b", 2, "a"],
    ["a lone surrogate becomes U+FFFD", "a\ud83d b \ude00c 😀", 100, "a\ufffd b \ufffdc 😀"],
  ])("%s", (_name, value, limit, expected) => {
    expect(normalizeText(value, limit)).toBe(expected);
  });

  it("a lone surrogate is measured as the three bytes of the U+FFFD it becomes", () => {
    expect(normalizeText("ab\ud83dcd", 100, 5)).toBe("ab\ufffd");
    expect(normalizeText("ab\ud83dcd", 100, 4)).toBe("ab");
  });
});

describe("messageText", () => {
  it.each([
    [{ content: { parts: ["Hi", 3, null, { x: 1 }, " there "] } }, "Hi there"],
    [{ content: { text: "code only" } }, ""],
    [{ content: "text" }, ""],
    [{}, ""],
  ])("%j gives %j", (message, expected) => {
    expect(messageText(message as Record<string, unknown>)).toBe(expected);
  });

  it.each([
    ["ASCII at 4000 units", "x".repeat(3000), "y".repeat(3000), 4000],
    ["Cyrillic at 4000 bytes", "ж".repeat(3000), "", 2000],
    ["CJK at 4000 bytes", "我们".repeat(1000), "", 1333],
  ])("cuts the joined text: %s", (_name, first, second, length) => {
    expect(messageText({ content: { parts: [first, second] } })).toHaveLength(length);
  });
});

describe("toIsoTime", () => {
  it.each([
    ["half a second in seconds", 1700000000.5, "2023-11-14T22:13:20.500Z"],
    ["the same instant in milliseconds", 1700000000500, "2023-11-14T22:13:20.500Z"],
    ["1e10 itself still counts as seconds", 1e10, "2286-11-20T17:46:40.000Z"],
    ["milliseconds truncate toward zero", -0.0015, "1969-12-31T23:59:59.999Z"],
    ["far future in expanded years", 8.64e15, "+275760-09-13T00:00:00.000Z"],
    ["far past in expanded years", -8.64e12, "-271821-04-20T00:00:00.000Z"],
    ["beyond the range", 8.64e15 + 1, null],
    ["a date alone is UTC", "2024-02-29", "2024-02-29T00:00:00.000Z"],
    ["an offset is honoured", "2024-02-29T01:00:00+02:00", "2024-02-28T23:00:00.000Z"],
    ["an unreadable string", "yesterday-ish", null],
    ["not finite", Number.NaN, null],
    ["null", null, null],
    ["a boolean", true, null],
    ["an object", { t: 1 }, null],
  ])("%s", (_name, value, expected) => {
    expect(toIsoTime(value)).toBe(expected);
  });
});

describe("stableId", () => {
  it.each([
    ["the text abc alone", ["abc"], "x-1a47e90b"],
    ["the empty text", [], "x-811c9dc5"],
    // a surrogate pair hashes as its two code units (checked against an independent FNV-1a)
    ["text with a surrogate pair", ["😀"], "x-cb31c4b8"],
  ])("%s", (_name, parts, expected) => {
    expect(stableId("x", parts)).toBe(expected);
  });

  it("writes parts as the same text JSON would and joins them with bars", () => {
    expect(stableId("p", [null, undefined, 1.5, true, "s"])).toBe(stableId("p", ["||1.5|true|s"]));
  });
});

describe("readConversationExport", () => {
  it("keeps user text only, in mapping order, as documents with a receipt", () => {
    const nodes: Record<string, Node> = {
      b: msg("User ", ["second"], { create_time: 1700000000 }),
      "10": msg("user", ["third"]),
      "2": msg(" USER", ["first"]),
      a: msg("assistant", ["never kept"]),
      c: { message: null },
    };
    const result = readConversationExport(
      [{ id: "c1", title: "  Weekend \n plans ", update_time: 1600000000, mapping: nodes }, "junk"],
      NOW,
    );
    expect(result.documents.map((d) => d.body)).toEqual(["first", "third", "second"]);
    const doc = result.documents[2];
    expect(doc).toMatchObject({
      sourceId: "local-chatgpt",
      sourceKind: "chatgpt",
      title: "Weekend plans",
      preview: "second",
      tags: ["local", "chatgpt", "user-authored"],
      updatedAt: "2023-11-14T22:13:20.000Z",
      localOnly: true,
    });
    expect(doc.id).toBe(stableId("chatgpt", ["c1", (nodes.b.message as { id: string }).id, doc.updatedAt, "second"]));
    expect(result.documents[0].updatedAt).toBe("2020-09-13T12:26:40.000Z");
    expect(result.source).toEqual({
      id: "local-chatgpt",
      kind: "chatgpt",
      title: "Private ChatGPT",
      summary: "3 bounded user-authored messages retained locally. Assistant and system messages stay out.",
      state: "connected",
      recordCount: 3,
      documentCount: 3,
      connectedAt: "2026-03-04T05:06:07.089Z",
      privacy: {
        localOnly: true,
        rawContentRetained: true,
        remotePromptEligible: false,
        canDisconnectAndForget: true,
        retentionSummary: platformTexts("preview").exportRetention,
      },
    });
    expect(result.warnings).toEqual([exportTexts.excludedWarning]);
  });

  it("reads whole-number node names first in numeric order, even past 2^32, then the rest in file order", () => {
    const mapping = JSON.parse(
      '{"b":1,"99999999999":2,"4294967295":3,"10":4,"01":5,"2":6,"-1":7}',
      (_key, value) => (typeof value === "number" ? msg("user", [`n${value}`]) : value),
    );
    const bodies = readConversationExport([{ mapping }], NOW).documents.map((d) => d.body);
    expect(bodies).toEqual(["n6", "n4", "n3", "n2", "n1", "n5", "n7"]);
  });

  it("keeps the first 240 of 300, counts all, and warns in order", () => {
    const result = readConversationExport(
      [conversation([...userMessages(300), msg(undefined, ["no author"])])],
      NOW,
    );
    expect(result.source.recordCount).toBe(300);
    expect(result.source.documentCount).toBe(240);
    expect(result.documents.at(-1)?.body).toBe("message 239");
    expect(exportSuccessText(result)).toBe(
      "240 user-authored messages came home. Nothing was uploaded. Kept a bounded set of 240 user-authored messages. Assistant, tool, and system messages were excluded from the retained vault.",
    );
  });

  it("exactly 240 raises no bounding warning; blank user messages are neither kept nor counted", () => {
    const result = readConversationExport(
      [conversation([...userMessages(240), msg("user", ["  "]), msg("user", [7]), msg("user", [])])],
      NOW,
    );
    expect(result.source.recordCount).toBe(240);
    expect(result.warnings).toEqual([]);
  });

  it("one document: singular summary, plural notice, untitled conversation", () => {
    const result = readConversationExport([conversation([msg("user", ["hello"])], { title: " \t" })], NOW);
    expect(result.source.summary).toBe(
      "1 bounded user-authored message retained locally. Assistant and system messages stay out.",
    );
    expect(result.documents[0].title).toBe("Untitled conversation");
    expect(exportSuccessText(result)).toBe("1 user-authored messages came home. Nothing was uploaded.");
  });

  it("the first present time decides, even when it cannot be read", () => {
    const convo = { update_time: 1600000000, create_time: 1500000000 };
    const times = readConversationExport(
      [
        conversation([msg("user", ["unreadable"], { create_time: "not a time" })], convo),
        conversation([msg("user", ["null falls back"], { create_time: null })], { create_time: 1500000000 }),
        conversation([msg("user", ["nothing"])]),
      ],
      NOW,
    ).documents.map((d) => d.updatedAt);
    expect(times).toEqual([null, "2017-07-14T02:40:00.000Z", null]);
  });

  it("keeps Russian, Chinese and emoji beside English, each cut to what the vault accepts", () => {
    const texts = [
      "Plan a quiet weekend by the sea",
      "Привет! Как прошёл твой день у моря? ".repeat(90).slice(0, 3000),
      "我们明天一起去公园散步，然后喝茶。".repeat(160).slice(0, 2500),
      "🌷🍵📚🎶".repeat(325),
    ];
    const result = readConversationExport([conversation(texts.map((text) => msg("user", [text])))], NOW);
    const bodies = result.documents.map((doc) => doc.body);
    expect(bodies).toHaveLength(4);
    expect(bodies[0]).toBe(texts[0]);
    texts.slice(1).forEach((text, i) => {
      const body = bodies[i + 1];
      expect(text.startsWith(body)).toBe(true);
      expect(body.length).toBeLessThanOrEqual(4000);
      expect(Buffer.byteLength(body, "utf8")).toBeLessThanOrEqual(4000);
      // Whole characters, and no more of them would fit.
      const [next] = text.slice(body.length);
      expect(next.length === 2 || !/[\ud800-\udfff]/.test(next)).toBe(true);
      expect(Buffer.byteLength(body + next, "utf8")).toBeGreaterThan(4000);
    });
    expect(bodies[3]).toHaveLength(2000);
    expect(isSnapshotValid(mergeImport(createEmptySnapshot(NOW), result, NOW))).toBe(true);
  });

  it.each([
    ["an object at the top", { conversations: [] }, exportTexts.notAnExport],
    ["an empty list", [], exportTexts.noUserMessages],
    ["only assistant text", [conversation([msg("assistant", ["hi"])])], exportTexts.noUserMessages],
    ["a conversation without mapping", [{ title: "x" }], exportTexts.noUserMessages],
  ])("fails on %s", (_name, value, message) => {
    expect(() => readConversationExport(value, NOW)).toThrow(message);
  });
});

describe("reading the picked file", () => {
  const encoder = new TextEncoder();
  const exportBytes = encoder.encode(JSON.stringify([conversation([msg("user", ["café"])])]));

  it("drops a leading byte-order mark and replaces invalid bytes", async () => {
    const bom = new Uint8Array([0xef, 0xbb, 0xbf]);
    const json = encoder.encode('[{"mapping":{"a":{"message":{"author":{"role":"user"},"content":{"parts":["x');
    const tail = encoder.encode('y"]}}}}}]');
    const file = new File([bom, json, new Uint8Array([0xff]), tail], "conversations.json");
    const result = await importExportFiles([file], NOW, () => {});
    expect(result.documents[0].body).toBe("x\ufffdy");
  });

  it("reports the JSON reader's own message for broken JSON", async () => {
    for (const text of ["[{", ""]) {
      const parserMessage = (() => {
        try {
          JSON.parse(text);
        } catch (e) {
          return (e as Error).message;
        }
      })();
      await expect(readPickedFiles("export", [new File([text], "c.json")], NOW, () => {})).rejects.toThrow(parserMessage);
    }
  });

  it("reads a file of exactly the limit and refuses one byte more before reading", async () => {
    const limit = 157286400;
    const sized = (size: number) => {
      const file = new File([exportBytes], "conversations.json");
      let reads = 0;
      Object.defineProperty(file, "size", { value: size });
      const original = file.slice.bind(file);
      Object.defineProperty(file, "slice", { value: (...range: number[]) => (reads++, original(...range)) });
      return { file, reads: () => reads };
    };
    const atLimit = sized(limit);
    await expect(readPickedFiles("export", [atLimit.file], NOW, () => {})).resolves.toMatchObject({ results: [{ source: { documentCount: 1 } }] });
    expect(atLimit.reads()).toBeGreaterThan(0);
    const over = sized(limit + 1);
    await expect(readPickedFiles("export", [over.file], NOW, () => {})).rejects.toThrow(exportTexts.tooLarge);
    expect(over.reads()).toBe(0);
  });
});

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../../..");
const fixtures = path.resolve(repoRoot, "../shared/fixtures/chatgpt-export");
const haveFixtures = existsSync(fixtures);
if (!haveFixtures) console.warn(`Skipping real export fixtures: ${fixtures} is absent.`);

describe.skipIf(!haveFixtures)("real ChatGPT exports", () => {
  // User messages with text, as counted in the fixtures' README.
  const expected: Record<string, number> = {
    "real-2023-code-interpreter-tool-messages.json": 8,
    "real-2024-branches-edit-regenerate-interrupted.json": 5,
    "real-2024-browsing-two-conversations-unicode-escapes.json": 5,
    "synthetic-2025-user-context-root-key-missing-mapping.json": 3,
    "trimmed-fragment-dangling-parent-missing-current-node.json": 0,
  };

  it("knows every fixture file", () => {
    const files = haveFixtures ? readdirSync(fixtures).filter((f) => f.endsWith(".json")) : [];
    expect(files.sort()).toEqual(Object.keys(expected).sort());
  });

  it.each(Object.entries(expected))("%s holds %i user messages", async (name, count) => {
    const file = new File([readFileSync(path.join(fixtures, name))], name, { type: "application/json" });
    const reading = readPickedFiles("export", [file], NOW, () => {});
    if (count === 0) {
      await expect(reading).rejects.toThrow(exportTexts.noUserMessages);
      return;
    }
    const [result] = (await reading).results;
    expect(result.source.recordCount).toBe(count);
    expect(result.documents).toHaveLength(count);
    expect(result.warnings).toEqual([exportTexts.excludedWarning]);
    for (const doc of result.documents) {
      expect(doc.body.length).toBeGreaterThan(0);
      expect(doc.updatedAt === null || doc.updatedAt.endsWith("Z")).toBe(true);
    }
    expect(new Set(result.documents.map((d) => d.id)).size).toBe(count);
  });
});
