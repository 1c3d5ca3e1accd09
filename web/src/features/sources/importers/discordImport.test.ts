import { describe, expect, it } from "vitest";
import { importDiscordFiles } from "./discordImport";
import { discordTexts } from "./discordPackage";
import { platformTexts } from "../../../core/platformTexts";
import { createEmptySnapshot, forgetSource, mergeImport, type ImportResult } from "../../../core/snapshot";
import { doc, receipt, snapshotOf } from "../../../testing/records";
import {
  MARKED_ID,
  MARKER,
  layouts,
  packageFiles,
  packageFolder,
  packageZip,
  zipOf,
  type Layout,
  type PackageChannel,
} from "../../../testing/discordPackages";
import type { ExportProgress } from "./exportImport";

const NOW = new Date("2026-12-17T12:00:00.000Z");

// One channel of each kind, and a channel of a server the user left (only id and type), with
// every kind of markup and text that must not reach the vault.
function channelsFor(layout: Layout): PackageChannel[] {
  const csv = layouts[layout].format === "csv";
  const time = (text: string) => (csv ? `${text}.250000+00:00` : text);
  return [
    {
      id: "100000000000000001",
      type: csv ? 1 : "DM",
      messages: [
        { timestamp: time("2024-03-05 10:00:03"), contents: `see you <@${MARKED_ID}> at https://${MARKER}.example/x <:party:${MARKED_ID}>` },
        { timestamp: time("2024-03-05 10:00:02"), contents: `> ${MARKER} asked this\nmy answer, line one\nline two` },
        { timestamp: time("2024-03-05 10:00:01"), contents: "", attachments: `https://cdn.discordapp.com/attachments/1/2/${MARKER}.png` },
        { timestamp: time("2024-03-05 10:00:00"), contents: `<@!${MARKED_ID}> <#${MARKED_ID}> discord.gg/${MARKER}` },
      ],
    },
    {
      id: "100000000000000002",
      type: csv ? 3 : "GROUP_DM",
      messages: [{ timestamp: time("2023-01-02 03:04:05"), contents: `write to ${MARKER}@example.com, or call ${MARKED_ID}` }],
    },
    {
      id: "100000000000000003",
      type: csv ? 0 : "GUILD_TEXT",
      guild: true,
      messages: [{ timestamp: time("2022-06-01 12:00:00"), contents: "Ship it </deploy:123456789012345678> <t:1700000000:R>" }],
    },
    {
      id: "100000000000000004",
      type: 0,
      messages: [{ timestamp: time("2021-12-31 23:59:59"), contents: "from a server I left" }],
    },
  ];
}

const expected = [
  ["Discord · direct message", "see you at :party:", "2024-03-05T10:00:03"],
  ["Discord · direct message", "my answer, line one line two", "2024-03-05T10:00:02"],
  ["Discord · group chat", "write to or call", "2023-01-02T03:04:05"],
  ["Discord · server channel", "Ship it", "2022-06-01T12:00:00"],
  ["Discord · server channel", "from a server I left", "2021-12-31T23:59:59"],
];

const allLayouts = Object.keys(layouts) as Layout[];

function expectNothingLeaked(result: ImportResult) {
  const written = JSON.stringify(result).toLowerCase();
  expect(written).not.toContain(MARKER.toLowerCase());
  expect(written).not.toContain(MARKED_ID);
  // Channel ids stand in folder names; the documents name none of them.
  expect(written).not.toMatch(/1000000000000000\d\d/);
}

const run = (files: File[], onProgress: (progress: ExportProgress) => void = () => {}) =>
  importDiscordFiles(files, NOW, onProgress);

describe("importing a Discord package", () => {
  it.each(allLayouts)("reads the %s layout: sent text, cleaned, newest first, nothing that must stay out", async (layout) => {
    const result = await run([packageZip(layout, channelsFor(layout))]);
    const fraction = layouts[layout].format === "csv" ? ".250Z" : ".000Z";
    expect(result.documents.map((d) => [d.title, d.body, d.updatedAt])).toEqual(
      expected.map(([title, body, time]) => [title, body, `${time}${fraction}`]),
    );
    for (const document of result.documents) {
      expect(document).toMatchObject({ sourceId: "local-discord", sourceKind: "discord", localOnly: true });
      expect(document.tags).toEqual(["local", "discord", "user-authored"]);
      expect(document.preview).toBe(document.body);
    }
    expect(result.source).toMatchObject({
      id: "local-discord",
      kind: "discord",
      title: "Discord",
      summary: "5 bounded sent messages retained locally. Incoming messages, attachments, links, and identifiers stay out.",
      state: "connected",
      recordCount: 5,
      documentCount: 5,
      connectedAt: NOW.toISOString(),
      privacy: { localOnly: true, rawContentRetained: true, remotePromptEligible: false, canDisconnectAndForget: true, retentionSummary: platformTexts("preview").discordRetention },
    });
    expect(result.warnings).toEqual([discordTexts.cleanedWarning]);
    expectNothingLeaked(result);
  });

  it("finds the package one folder down, and reads an unpacked folder as it reads the zip", async () => {
    const channels = channelsFor("title-2025");
    const fromZip = await run([packageZip("title-2025", channels)]);
    expect(await run([packageZip("title-2025", channels, "discord-package/")])).toEqual(fromZip);
    expect(await run(packageFolder(packageFiles("title-2025", channels)))).toEqual(fromZip);
  });

  it("opens only channel.json and the messages of channel folders, and never the whole zip", async () => {
    const opened: string[] = [];
    const folder = packageFolder(packageFiles("json-2024", channelsFor("json-2024")));
    for (const file of folder) {
      const read = file.arrayBuffer.bind(file);
      Object.defineProperty(file, "arrayBuffer", { value: () => (opened.push(file.webkitRelativePath), read()) });
    }
    await run(folder);
    expect(opened.every((path) => /^package\/messages\/c\d+\/(channel|messages)\.json$/.test(path))).toBe(true);
    expect(opened).toHaveLength(8);

    const archive = packageZip("json-2024", channelsFor("json-2024"));
    const refuse = () => Promise.reject(new Error("the whole package was read"));
    for (const name of ["arrayBuffer", "text", "stream", "bytes"]) Object.defineProperty(archive, name, { value: refuse });
    await expect(run([archive])).resolves.toBeTruthy();
  });

  it("gives the same ids whatever the message ids, the folder prefix or the top folders' names", async () => {
    const ids = async (layout: Layout) => (await run([packageZip(layout, channelsFor("json-2024"))])).documents.map((d) => d.id);
    const json = await ids("json-2024");
    expect(new Set(json).size).toBe(json.length);
    for (const layout of ["title-2025", "translated", "messages-only", "csv-2020", "csv-2021"] as const) {
      expect(await ids(layout)).toEqual(json);
    }
  });

  it("keeps each message once when two packages of the account are picked", async () => {
    const once = await run([packageZip("json-2024", channelsFor("json-2024"))]);
    const twice = await run([packageZip("json-2024", channelsFor("json-2024")), packageZip("json-2024", channelsFor("json-2024"))]);
    expect(twice).toEqual(once);

    // An old CSV package (with microseconds) and a new one with one more message in the direct message.
    const newer = channelsFor("title-2025");
    newer[0] = { ...newer[0], messages: [{ timestamp: "2024-03-06 09:00:00", contents: "a new one" }, ...newer[0].messages] };
    const both = await run([packageZip("csv-2021", channelsFor("csv-2021")), packageZip("title-2025", newer)]);
    expect(both.documents.map((d) => d.body)).toEqual(["a new one", ...expected.map(([, body]) => body)]);
    expect(both.source.recordCount).toBe(6);
    expect(new Set(both.documents.map((d) => d.id)).size).toBe(6);
  });

  it("reads channel folders only under the messages folder", async () => {
    const files = packageFiles("title-2025", channelsFor("title-2025"));
    files[`Servers/${MARKED_ID}/channel.json`] = '{"id": "1", "type": 0}';
    files[`Servers/${MARKED_ID}/messages.json`] = JSON.stringify([{ ID: 1, Timestamp: "2025-01-01 00:00:00", Contents: MARKER }]);
    const result = await run([new File([zipOf(files) as Uint8Array<ArrayBuffer>], "package.zip")]);
    expect(result).toEqual(await run([packageZip("title-2025", channelsFor("title-2025"))]));
  });

  it("keeps the 240 most recent of all channels, each body within 4000 units and 4000 bytes", async () => {
    const at = (i: number) => new Date(Date.UTC(2024, 0, 1) + i * 60_000).toISOString().replace("T", " ").slice(0, 19);
    const channels: PackageChannel[] = [0, 1, 2].map((c) => ({
      id: `20000000000000000${c}`,
      type: "DM",
      messages: Array.from({ length: 100 }, (_, i) => ({ timestamp: at(300 - (i * 3 + c)), contents: `note ${i * 3 + c} ${"ж".repeat(c === 0 && i === 0 ? 5000 : 0)}` })),
    }));
    const result = await run([packageZip("json-2024", channels)]);
    expect(result.documents).toHaveLength(240);
    expect(result.source).toMatchObject({ recordCount: 300, documentCount: 240 });
    expect(result.warnings).toEqual([discordTexts.boundedWarning(240)]);
    // Newest first across the channels: 0, 1, 2, … 239 minutes before the newest.
    expect(result.documents.map((d) => Number(/note (\d+)/.exec(d.body)?.[1]))).toEqual(Array.from({ length: 240 }, (_, i) => i));
    // "note 0 " and two-byte letters: cut at the byte bound, one letter short of passing it.
    const longest = result.documents[0].body;
    expect(longest).toBe(`note 0 ${"ж".repeat(1996)}`);
  });

  it("skips a damaged channel with a warning and reads the rest", async () => {
    const files = packageFiles("json-2024", channelsFor("json-2024"));
    files["messages/c100000000000000002/messages.json"] = '[{"Timestamp": "2023-01-02 03:04:05", "Contents": "cut';
    files["messages/c100000000000000003/channel.json"] = '{"type": "SOMETHING_NEW"}';
    const result = await run([new File([zipOf(files) as Uint8Array<ArrayBuffer>], "package.zip")]);
    expect(result.documents.map((d) => d.title)).toEqual([
      "Discord · direct message",
      "Discord · direct message",
      "Discord · server channel",
    ]);
    expect(result.warnings).toEqual([discordTexts.cleanedWarning, discordTexts.skippedWarning]);
  });

  it.each([
    ["a zip without channel folders", () => new File([zipOf({ "Account/user.json": `{"username":"${MARKER}"}` }) as Uint8Array<ArrayBuffer>], "package.zip"), discordTexts.notAPackage],
    ["a damaged zip", () => new File(["PK not really"], "package.zip"), discordTexts.notAPackage],
    ["a conversations.json", () => new File(["[]"], "conversations.json"), discordTexts.notAPackage],
    [
      "a package with only attachments and mentions",
      () => packageZip("json-2024", [{ id: "100000000000000009", type: "DM", messages: [{ timestamp: "2024-01-01 00:00:00", contents: "" }, { timestamp: "2024-01-01 00:00:01", contents: `<@${MARKED_ID}>` }] }]),
      discordTexts.noMessages,
    ],
  ])("fails on %s with its sentence", async (_case, file, sentence) => {
    await expect(run([file()])).rejects.toThrow(sentence);
  });

  it("reports progress that only rises, then reduces", async () => {
    const seen: ExportProgress[] = [];
    await run([packageZip("csv-2021", channelsFor("csv-2021"))], (progress) => seen.push(progress));
    const fractions = seen.flatMap((p) => (p.phase === "reading" ? [p.fraction] : []));
    expect(fractions.length).toBeGreaterThan(1);
    expect(fractions).toEqual([...fractions].sort((a, b) => a - b));
    expect(fractions.at(-1)).toBe(1);
    expect(seen.at(-1)).toEqual({ phase: "reducing" });
  });

  it("replaces an earlier import of the package and is forgotten whole", async () => {
    const first = await run([packageZip("json-2024", channelsFor("json-2024"))]);
    const second = await run([packageZip("csv-2020", channelsFor("csv-2020").slice(2))]);
    const before = snapshotOf({ sources: [receipt("local-chatgpt", "chatgpt")], documents: [doc("c1", "local-chatgpt")] });
    const merged = mergeImport(mergeImport(before, first, NOW), second, NOW);
    expect(merged.sources.map((s) => s.id)).toEqual(["local-chatgpt", "local-discord"]);
    expect(merged.documents.map((d) => d.sourceId)).toEqual(["local-chatgpt", "local-discord", "local-discord"]);
    const forgotten = forgetSource(merged, "local-discord", NOW);
    expect(forgotten.sources.map((s) => s.id)).toEqual(["local-chatgpt"]);
    expect(forgotten.documents.map((d) => d.id)).toEqual(["c1"]);
    expect(forgetSource(mergeImport(createEmptySnapshot(NOW), first, NOW), "local-discord", NOW).documents).toEqual([]);
  });
});
