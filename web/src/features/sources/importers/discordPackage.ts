// Turns the sent messages of a Discord data package into bounded local documents: the 240 most
// recent messages with text left after cleaning, each cut to 4000 units and 4000 UTF-8 bytes,
// titled by the kind of place alone. The package holds only the account's own messages, so no
// message needs to be told apart by its author.

import { localPrivacy, type ImportResult, type LocalDocument, type SourceReceipt } from "../../../core/snapshot";
import { platformTexts, type TextPlatform } from "../../../core/platformTexts";
import { cutWhole } from "../../../core/textBounds";
import { EXPORT_DOCUMENT_LIMIT, normalizeText, plural, stableId } from "./conversationExport";
import { cleanDiscordText, discordTime } from "./discordText";
import type { ChannelKind, RawMessage } from "./discordMessages";
import { createDiscordFinder } from "../../../core/peopleFinder/discordFinder";

export const DISCORD_SOURCE_ID = "local-discord";
const BODY_UNITS = 4000;
const BODY_BYTES = 4000;
const PREVIEW_UNITS = 280;
const ID_TEXT_UNITS = 80;

export const discordTexts = {
  reading: "Reading that Discord package locally…",
  notAPackage: "That file is not a Discord data package.",
  noMessages: "Lioro could not find any messages you sent in that package.",
  boundedWarning: (limit: number) => `Kept a bounded set of the ${limit} most recent messages you sent.`,
  cleanedWarning: "Links, mentions, and quoted lines were left out of the retained text.",
  skippedWarning: "Some channels of the package could not be read and were skipped.",
} as const;

const titles: Record<ChannelKind, string> = {
  direct: "Discord · direct message",
  group: "Discord · group chat",
  server: "Discord · server channel",
};

interface Candidate {
  document: LocalDocument;
  // Milliseconds since 1970; a message without a readable time sorts after every other.
  time: number;
  arrival: number;
}

export interface DiscordReader {
  // One channel's messages, identified by its folder's name (the channel id as the package
  // spells it, exact where JSON numbers are not). The files of one channel come one after
  // another, so that only the current channel's messages are remembered to keep each once.
  // Every message of a one-to-one conversation is counted for the people finder.
  addChannel(channel: string, kind: ChannelKind, messages: readonly RawMessage[], oneToOne?: boolean): void;
  // A channel whose files could not be read.
  skipChannel(): void;
  finish(): ImportResult;
}

// Newest first; equal times in the order they arrived, so the same package always keeps the
// same messages.
function newestFirst(a: Candidate, b: Candidate): number {
  return b.time - a.time || a.arrival - b.arrival;
}

export function createDiscordReader(now: Date, platform: TextPlatform = "preview"): DiscordReader {
  // Never more than twice the bound: cut back to the newest 240 whenever it fills.
  let kept: Candidate[] = [];
  let found = 0;
  let arrival = 0;
  let cleaned = false;
  let skipped = false;
  const people = createDiscordFinder();

  // How often each message key stood in one file of the current channel at most. Two packages
  // of one account (the same one picked twice, or an old and a new one) hold the same channel
  // with many of the same messages: a message is kept once, however many files hold it.
  let channelKeys = { channel: "", keys: new Map<string, number>() };

  function add(channel: string, kind: ChannelKind, oneToOne: boolean, message: RawMessage, earlier: Map<string, number>, inFile: Map<string, number>): void {
    const raw = typeof message.contents === "string" ? message.contents : "";
    const clean = cleanDiscordText(raw);
    // Two whole-text passes per message, so asked only until one message answers it.
    if (!cleaned && normalizeText(clean, Infinity) !== normalizeText(raw, Infinity)) cleaned = true;
    const text = normalizeText(clean, BODY_UNITS, BODY_BYTES);
    // A message of a picture alone is still one the user sent to that person.
    if (text === "" && !oneToOne) return;
    const updatedAt = discordTime(message.timestamp);
    const idText = cutWhole(text, ID_TEXT_UNITS);
    // The message's own id is a number JSON.parse rounds; the same words sent twice in the same
    // second of one channel are told apart by how many came before them in their file. Whole
    // seconds, since an older package's CSV gives the microseconds its JSON successor drops.
    const key = [updatedAt?.slice(0, 19) ?? "", idText].join("|");
    const repeat = inFile.get(key) ?? 0;
    inFile.set(key, repeat + 1);
    if (repeat < (earlier.get(key) ?? 0)) return;
    if (oneToOne) people.add(channel, text, updatedAt);
    if (text === "") return;
    found++;
    kept.push({
      time: updatedAt === null ? -Infinity : Date.parse(updatedAt),
      arrival: arrival++,
      document: {
        id: stableId("discord", [channel, updatedAt, idText, repeat]),
        sourceId: DISCORD_SOURCE_ID,
        sourceKind: "discord",
        title: titles[kind],
        preview: cutWhole(text, PREVIEW_UNITS),
        body: text,
        tags: ["local", "discord", "user-authored"],
        updatedAt,
        localOnly: true,
      },
    });
    if (kept.length >= 2 * EXPORT_DOCUMENT_LIMIT) kept = kept.sort(newestFirst).slice(0, EXPORT_DOCUMENT_LIMIT);
  }

  function finish(): ImportResult {
    const documents = kept
      .sort(newestFirst)
      .slice(0, EXPORT_DOCUMENT_LIMIT)
      .map((candidate) => candidate.document);
    if (documents.length === 0) throw new Error(discordTexts.noMessages);

    const warnings: string[] = [];
    if (found > EXPORT_DOCUMENT_LIMIT) warnings.push(discordTexts.boundedWarning(EXPORT_DOCUMENT_LIMIT));
    if (cleaned) warnings.push(discordTexts.cleanedWarning);
    if (skipped) warnings.push(discordTexts.skippedWarning);

    const n = documents.length;
    const source: SourceReceipt = {
      id: DISCORD_SOURCE_ID,
      kind: "discord",
      title: "Discord",
      summary: `${n} bounded sent ${plural(n, "message")} retained locally. Incoming messages, attachments, links, and identifiers stay out.`,
      state: "connected",
      recordCount: found,
      documentCount: n,
      connectedAt: now.toISOString(),
      privacy: localPrivacy(true, platformTexts(platform).discordRetention),
    };
    return { source, documents, warnings, found: people.found() };
  }

  return {
    addChannel(channel, kind, messages, oneToOne = false) {
      if (channelKeys.channel !== channel) channelKeys = { channel, keys: new Map() };
      const earlier = channelKeys.keys;
      const inFile = new Map<string, number>();
      for (const message of messages) add(channel, kind, oneToOne, message, earlier, inFile);
      for (const [key, times] of inFile) earlier.set(key, Math.max(times, earlier.get(key) ?? 0));
    },
    skipChannel() {
      skipped = true;
    },
    finish,
  };
}

export function discordSuccessText(result: ImportResult): string {
  const head = `${result.source.documentCount} messages you sent came home. Nothing was uploaded.`;
  return [head, ...result.warnings].join(" ");
}
