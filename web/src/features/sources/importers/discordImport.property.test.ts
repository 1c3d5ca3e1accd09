import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { importDiscordFiles } from "./discordImport";
import { createDiscordReader, discordTexts } from "./discordPackage";
import type { ChannelKind } from "./discordMessages";
import type { ExportProgress } from "./exportImport";
import { expectBoundedResult, expectOwnSentence, ids, text } from "../../../testing/importerProperties";
import { layouts, packageFiles, zipOf, type Layout, type PackageChannel } from "../../../testing/discordPackages";

const NOW = new Date("2026-12-17T12:00:00.000Z");
const sentences = new Set([discordTexts.notAPackage, discordTexts.noMessages]);

const markup = fc.constantFrom("<@123456789012345678>", "https://x.example/a", "> quoted\nmine", ">>> all theirs", "<:e:123456789012345678>", "a@b.example");
const contents = fc.oneof(
  { weight: 5, arbitrary: text },
  { weight: 2, arbitrary: fc.array(fc.oneof(text, markup), { maxLength: 4 }).map((parts) => parts.join(" ")) },
  { weight: 1, arbitrary: fc.anything({ maxDepth: 1 }) },
);
const timestamp = fc.oneof(
  fc.date({ min: new Date("2015-05-13"), max: new Date("2027-01-01"), noInvalidDate: true }).map((d) => d.toISOString().replace("T", " ").slice(0, 19)),
  fc.date({ noInvalidDate: true }).map((d) => `${d.toISOString().slice(0, 19).replace("T", " ")}.123456+00:00`),
  fc.constantFrom("2024-02-30 00:00:00", "", "now", "9999-12-31 23:59:59+00:00", "0000-01-01 00:00:00-12:00"),
  fc.anything({ maxDepth: 1 }),
);
const message = fc.record({ timestamp, contents });
const kind = fc.constantFrom<ChannelKind>("direct", "group", "server");

// Many messages in one channel, cheaply, so the bound of 240 bites.
const crowded = fc
  .record({ count: fc.integer({ min: 200, max: 400 }), words: fc.string({ maxLength: 12 }), stamp: timestamp })
  .map(({ count, words, stamp }) => Array.from({ length: count }, (_, i) => ({ timestamp: i % 2 ? stamp : `2024-01-01 00:${String(i % 60).padStart(2, "0")}:00`, contents: `${words} ${i}` })));
const channels = fc.array(
  fc.record({ kind, messages: fc.oneof({ weight: 5, arbitrary: fc.array(message, { maxLength: 12 }) }, { weight: 1, arbitrary: crowded }) }),
  { maxLength: 5 },
);

const timeOf = (updatedAt: string | null) => (updatedAt === null ? -Infinity : Date.parse(updatedAt));

describe("reading any channels' messages", () => {
  it("gives a bounded result, newest first, the same for the same input, or its one sentence", () => {
    fc.assert(
      fc.property(channels, (input) => {
        const read = () => {
          const reader = createDiscordReader(NOW);
          input.forEach((channel, i) => reader.addChannel(String(i), channel.kind, channel.messages));
          return reader.finish();
        };
        let result;
        try {
          result = read();
        } catch (failure) {
          expectOwnSentence(failure, new Set([discordTexts.noMessages]));
          return;
        }
        expectBoundedResult(result, NOW);
        const times = result.documents.map((d) => timeOf(d.updatedAt));
        expect(times).toEqual([...times].sort((a, b) => b - a));
        expect(new Set(ids(result)).size).toBe(result.documents.length);
        expect(ids(read())).toEqual(ids(result));
      }),
    );
  }, 30_000);
});

// Whole packages of any layout, with members that are damaged, empty or of another shape.
const layout = fc.constantFrom(...(Object.keys(layouts) as Layout[]));
const packageChannel: fc.Arbitrary<PackageChannel> = fc.record({
  id: fc.bigInt({ min: 10n ** 15n, max: 10n ** 20n - 1n }).map(String),
  type: fc.oneof(fc.constantFrom(0, 1, 3, 5, 11, 99, "DM", "GROUP_DM", "GUILD_TEXT", "PUBLIC_THREAD", "?"), fc.anything({ maxDepth: 0 }) as fc.Arbitrary<number>),
  guild: fc.boolean(),
  messages: fc.array(
    fc.record({ timestamp: fc.oneof(timestamp.filter((t): t is string => typeof t === "string")), contents: text }),
    { maxLength: 6 },
  ),
});
const damage = fc.array(
  fc.record({ path: fc.constantFrom("messages/c1234567890123456789/messages.json", "messages/1234567890123456/messages.csv", "Messages/c1234567890123456789/channel.json", "x/messages.json"), body: fc.oneof(text, fc.constantFrom("[", "{}", "ID,Timestamp\n1", "")) }),
  { maxLength: 3 },
);

describe("importing any package", () => {
  it("gives a bounded result or one of its sentences, progress only rising, the same ids each time", async () => {
    await fc.assert(
      fc.asyncProperty(layout, fc.array(packageChannel, { maxLength: 4 }), damage, async (shape, input, broken) => {
        const files = packageFiles(shape, input);
        for (const { path, body } of broken) files[path] = body;
        const archive = new File([zipOf(files) as Uint8Array<ArrayBuffer>], "package.zip");
        const fractions: number[] = [];
        const onProgress = (progress: ExportProgress) => {
          if (progress.phase === "reading") fractions.push(progress.fraction);
        };
        let result;
        try {
          result = await importDiscordFiles([archive], NOW, onProgress);
        } catch (failure) {
          expectOwnSentence(failure, sentences);
          return;
        }
        expectBoundedResult(result, NOW);
        expect(fractions).toEqual([...fractions].sort((a, b) => a - b));
        expect(ids(await importDiscordFiles([archive], NOW, () => {}))).toEqual(ids(result));
      }),
      { numRuns: 60 },
    );
  }, 30_000);
});
