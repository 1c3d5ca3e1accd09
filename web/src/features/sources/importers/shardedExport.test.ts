import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { strToU8, zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { EXPORT_SIZE_LIMIT, exportTexts, readConversationExport } from "./conversationExport";
import { importExportFiles, type ExportProgress } from "./exportImport";

const NOW = new Date("2026-05-06T07:08:09.010Z");

// One conversation per shard, its user messages in order, with one assistant reply.
function conversations(id: string, texts: string[]) {
  const mapping: Record<string, unknown> = {
    reply: { message: { id: `${id}-a`, author: { role: "assistant" }, content: { parts: ["noted"] } } },
  };
  texts.forEach((text, i) => {
    mapping[`${id}-${i}`] = { message: { id: `${id}-m${i}`, author: { role: "user" }, content: { parts: [text] } } };
  });
  return [{ id, title: `Conversation ${id}`, update_time: 1700000000, mapping }];
}

const json = (name: string, value: unknown) => new File([JSON.stringify(value)], name, { type: "application/json" });

// A file that fails the test if anything reads it.
function untouchable(name: string): File {
  const file = new File(["<html>"], name);
  const refuse = () => {
    throw new Error(`${name} was read`);
  };
  Object.defineProperties(file, { arrayBuffer: { value: refuse }, text: { value: refuse }, stream: { value: refuse }, slice: { value: refuse } });
  return file;
}

const zipFile = (entries: Record<string, unknown>, name = "export.zip") =>
  new File(
    [zipSync(Object.fromEntries(Object.entries(entries).map(([p, v]) => [p, strToU8(typeof v === "string" ? v : JSON.stringify(v))])))],
    name,
    { type: "application/zip" },
  );

const bodies = async (files: File[]) => (await importExportFiles(files, NOW, () => {})).documents.map((d) => d.body);

describe("the shards of one export", () => {
  it("read in shard order whatever order they arrive in, as one source with one receipt", async () => {
    const shards = [conversations("a", ["one", "two"]), conversations("b", ["three"]), conversations("c", ["four"])];
    const picked = [json("conversations-10.json", shards[2]), json("conversations-000.json", shards[0]), json("conversations-9.json", shards[1])];
    const result = await importExportFiles(picked, NOW, () => {});
    expect(result).toEqual(readConversationExport(shards.flat(), NOW));
    expect(result.documents.map((d) => d.body)).toEqual(["one", "two", "three", "four"]);
    expect(result.source).toMatchObject({ id: "local-chatgpt", recordCount: 4, documentCount: 4 });
    expect(result.warnings).toEqual([exportTexts.excludedWarning]);
  });

  it("share one bound of 240 and count every message across them", async () => {
    const texts = Array.from({ length: 300 }, (_, i) => `message ${i}`);
    const result = await importExportFiles(
      [json("conversations-001.json", conversations("y", texts.slice(150))), json("conversations-000.json", conversations("x", texts.slice(0, 150)))],
      NOW,
      () => {},
    );
    expect(result.source).toMatchObject({ recordCount: 300, documentCount: 240 });
    expect(result.documents.map((d) => d.body)).toEqual(texts.slice(0, 240));
    expect(result.warnings).toEqual([exportTexts.boundedWarning(240), exportTexts.excludedWarning]);
  });

  it("are picked out of the files of an export folder; nothing else in it is read, not even a zip", async () => {
    const folder = [
      untouchable("chat.html"),
      untouchable("export.zip"),
      untouchable("user.json"),
      untouchable("export_manifest.json"),
      json("conversations-001.json", conversations("b", ["later"])),
      untouchable("file-abc.png"),
      json("conversations-000.json", conversations("a", ["first"])),
    ];
    expect(await bodies(folder)).toEqual(["first", "later"]);
  });

  it("report progress over the whole export, ending with the reduction", async () => {
    const seen: ExportProgress[] = [];
    await importExportFiles(
      [json("conversations-000.json", conversations("a", ["x"])), json("conversations-001.json", conversations("b", ["y"]))],
      NOW,
      (progress) => seen.push(progress),
    );
    expect(seen).toEqual([
      { phase: "reading", fraction: 0.5 },
      { phase: "reading", fraction: 1 },
      { phase: "reducing" },
    ]);
  });

  it("are each held to the size limit, not their sum, and checked before any is read", async () => {
    let reads = 0;
    const sized = (name: string, id: string, size: number) => {
      const file = json(name, conversations(id, [id]));
      const read = file.arrayBuffer.bind(file);
      Object.defineProperties(file, { size: { value: size }, arrayBuffer: { value: () => (reads++, read()) }, stream: { value: undefined } });
      return file;
    };
    expect(await bodies([sized("conversations-000.json", "a", EXPORT_SIZE_LIMIT), sized("conversations-001.json", "b", EXPORT_SIZE_LIMIT)])).toEqual(["a", "b"]);
    reads = 0;
    const over = [sized("conversations-000.json", "a", 10), sized("conversations-001.json", "b", EXPORT_SIZE_LIMIT + 1)];
    await expect(importExportFiles(over, NOW, () => {})).rejects.toThrow(exportTexts.tooLarge);
    expect(reads).toBe(0);
  });

  it("give way to one file of another name picked alone, read as an export as before", async () => {
    expect(await bodies([json("my-export.json", conversations("a", ["mine"]))])).toEqual(["mine"]);
    await expect(bodies([json("user.json", { id: "u" })])).rejects.toThrow(exportTexts.notAnExport);
    await expect(bodies([json("user.json", {}), json("chat.json", [])])).rejects.toThrow(exportTexts.notAnExport);
  });
});

describe("the export's zip as downloaded", () => {
  it.each<[string, Record<string, unknown>]>([
    ["shards at the root", { "conversations-001.json": conversations("b", ["later"]), "chat.html": "<html>", "conversations-000.json": conversations("a", ["first"]) }],
    ["shards one folder down", { "Export/user.json": {}, "Export/conversations-001.json": conversations("b", ["later"]), "Export/conversations-000.json": conversations("a", ["first"]) }],
    ["one conversations.json", { "conversations.json": [...conversations("a", ["first"]), ...conversations("b", ["later"])], "user.json": {} }],
  ])("reads %s", async (_name, entries) => {
    expect(await bodies([zipFile(entries)])).toEqual(["first", "later"]);
  });

  it("is opened from a picked folder that holds no conversations file of its own", async () => {
    const zip = zipFile({ "conversations-000.json": conversations("a", ["zipped"]) }, "chatgpt-export-2026.zip");
    expect(await bodies([untouchable("notes.txt"), zip, untouchable("user.json")])).toEqual(["zipped"]);
  });

  it("checks each member's declared size against the limit before inflating it", async () => {
    const zip = zipSync({ "conversations.json": strToU8(JSON.stringify(conversations("a", ["x"]))) });
    const view = new DataView(zip.buffer);
    const entry = zip.length - 22 - view.getUint32(zip.length - 22 + 12, true);
    view.setUint32(entry + 24, EXPORT_SIZE_LIMIT + 1, true);
    await expect(bodies([new File([zip], "export.zip")])).rejects.toThrow(exportTexts.tooLarge);
  });

  it.each<[string, File]>([
    ["holds no conversations file", zipFile({ "chat.html": "<html>", "user.json": {}, "conversations-old.json": [] })],
    ["is cut short", new File([zipFile({ "conversations.json": conversations("a", ["x"]) }).slice(0, 100)], "export.zip")],
    ["is no zip at all", new File(["[]"], "export.zip")],
    ["is damaged but named otherwise", new File(["PK\u0003\u0004 junk"], "download", { type: "application/zip" })],
  ])("that %s is not an export", async (_name, file) => {
    await expect(bodies([file])).rejects.toThrow(exportTexts.notAnExport);
  });
});

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../../..");
const sharded = path.resolve(repoRoot, "../shared/fixtures/chatgpt-export/sharded");
const haveSharded = existsSync(sharded);
if (!haveSharded) console.warn(`Skipping the real sharded export: ${sharded} is absent.`);

describe.skipIf(!haveSharded)("a real export, sharded and zipped", () => {
  const fixture = (name: string) => new File([readFileSync(path.join(sharded, name))], name);

  it("gives, as its zip and as its two picked shards, exactly the documents of the unsharded file", async () => {
    const original = await importExportFiles([fixture("conversations.json")], NOW, () => {});
    expect(original.source.recordCount).toBe(18);
    expect(original.documents).toHaveLength(18);
    expect(await importExportFiles([fixture("export.zip")], NOW, () => {})).toEqual(original);
    expect(await importExportFiles([fixture("conversations-001.json"), fixture("conversations-000.json")], NOW, () => {})).toEqual(original);
  });

  it("as a damaged download is not an export", async () => {
    await expect(importExportFiles([fixture("export-truncated.zip")], NOW, () => {})).rejects.toThrow(exportTexts.notAnExport);
  });
});
