import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { strToU8, zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { exportTexts, readConversationExport } from "./conversationExport";
import { importExportFiles } from "./exportImport";

const NOW = new Date("2026-05-06T07:08:09.010Z");
const fixtures = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../../../../shared/fixtures/chatgpt-export");

const file = (bytes: Uint8Array<ArrayBuffer>, name = "conversations.json") => new File([bytes], name, { type: "application/json" });

const encode = (text: string) => new TextEncoder().encode(text);
const importText = (text: string) => importExportFiles([file(encode(text))], NOW, () => {});
const failureOf = (work: () => unknown) => {
  try {
    work();
  } catch (failure) {
    return (failure as Error).message;
  }
  throw new Error("did not fail");
};

const user = (id: string, text: string) => ({
  id,
  title: `T ${id}`,
  mapping: { [id]: { message: { id: `${id}-m`, author: { role: "user" }, content: { parts: [text] } } } },
});

describe("an export read a conversation at a time", () => {
  const realExports = existsSync(fixtures) ? readdirSync(fixtures).filter((name) => name.endsWith(".json")) : [];
  it.skipIf(realExports.length === 0)("gives the very result of parsing the whole text, for each real export", async () => {
    for (const name of realExports) {
      const bytes = readFileSync(path.join(fixtures, name));
      const whole = (() => {
        try {
          return readConversationExport(JSON.parse(new TextDecoder().decode(bytes)), NOW);
        } catch (failure) {
          return (failure as Error).message;
        }
      })();
      const streamed = await importExportFiles([file(bytes)], NOW, () => {}).catch((failure: Error) => failure.message);
      expect(streamed, name).toEqual(whole);
    }
  });

  // What cannot be split is read whole again: the failure is the parser's or the reader's own,
  // and nothing reduced before the fault is counted twice or kept.
  it.each([
    ["a damaged conversation after good ones", `[${JSON.stringify(user("a", "one"))},{"id":"b","mapping":{`],
    ["a trailing comma", `[${JSON.stringify(user("a", "one"))},]`],
    ["text after the array", `[${JSON.stringify(user("a", "one"))}] and more`],
  ])("fails %s with the parser's own message", async (_name, text) => {
    await expect(importText(text)).rejects.toThrow(failureOf(() => JSON.parse(text)));
  });

  it("reads an export that is an object as not an export", async () => {
    await expect(importText(`{"conversations":[]}`)).rejects.toThrow(exportTexts.notAnExport);
  });

  it("reads a lone byte-order mark inside the text as the whole text's parser does", async () => {
    const text = `[${JSON.stringify(user("a", "one"))},\uFEFF${JSON.stringify(user("b", "two"))}]`;
    await expect(importText(text)).rejects.toThrow(failureOf(() => JSON.parse(text)));
    const marked = await importText(`\uFEFF[${JSON.stringify(user("a", "one"))}]`);
    expect(marked.documents.map((document) => document.body)).toEqual(["one"]);
  });

  it("streams a zipped export's conversations and counts them once", async () => {
    const conversations = Array.from({ length: 300 }, (_, i) => user(`c${i}`, `message ${i} — Привет 新年 🌿`));
    const zip = zipSync({ "export/conversations.json": strToU8(JSON.stringify(conversations)) });
    const result = await importExportFiles([new File([zip], "export.zip", { type: "application/zip" })], NOW, () => {});
    expect(result).toEqual(readConversationExport(conversations, NOW));
    expect(result.source.recordCount).toBe(300);
  });
});
