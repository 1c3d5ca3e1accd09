// Turns a ChatGPT conversations.json into bounded local documents: only text the user wrote,
// at most 240 messages, each cut to 4000 units and 4000 UTF-8 bytes. Nothing else of the export
// is kept.

import { localPrivacy, SNAPSHOT_LIMITS, type ImportResult, type LocalDocument, type SourceReceipt } from "../../../core/snapshot";
import { platformTexts, type TextPlatform } from "../../../core/platformTexts";
import { cutWhole, wellFormed } from "../../../core/textBounds";
import { createChatFinder } from "../../../core/peopleFinder/chatFinder";
import type { EnglishNames } from "../../../core/peopleFinder/englishNames";

export const EXPORT_SIZE_LIMIT = 150 * 1024 * 1024;
export const EXPORT_DOCUMENT_LIMIT = 240;
const TITLE_UNITS = 160;
const ROLE_UNITS = 32;
const PREVIEW_UNITS = 280;
const ID_TEXT_UNITS = 80;
const MAX_TIME_MS = 8.64e15;
const MILLISECONDS_ABOVE = 1e10;

export const EXPORT_SOURCE_ID = "local-chatgpt";

export const exportTexts = {
  reading: "Reading that export locally…",
  tooLarge: "That export is over the 150 MB first-beta limit.",
  notAnExport: "That file is not a ChatGPT conversations.json export.",
  noUserMessages: "Lioro could not find any user-authored messages in that export.",
  untitled: "Untitled conversation",
  boundedWarning: (limit: number) => `Kept a bounded set of ${limit} user-authored messages.`,
  excludedWarning: "Assistant, tool, and system messages were excluded from the retained vault.",
} as const;

// ECMAScript's white space and line terminators, spelled out: U+0085 is deliberately absent.
const WHITESPACE_RUN =
  /[\u0009-\u000D\u0020\u00A0\u1680\u2000-\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF]+/g;
const EDGE_SPACE = /^ | $/g;

type JsonObject = Record<string, unknown>;

function isObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function normalizeText(value: unknown, units: number, bytes = Infinity): string {
  if (typeof value !== "string") return "";
  return wellFormed(cutWhole(value.replace(WHITESPACE_RUN, " ").replace(EDGE_SPACE, ""), units, bytes));
}

export function messageText(message: JsonObject): string {
  const content = message.content;
  if (!isObject(content) || !Array.isArray(content.parts)) return "";
  const strings = content.parts.filter((part): part is string => typeof part === "string");
  // The page's own check counts a body's units; the vault counts its bytes. A body is kept
  // under both, so a message in Russian, Chinese or emoji saves like one in English.
  return normalizeText(strings.join(" "), SNAPSHOT_LIMITS.bodyUnits, SNAPSHOT_LIMITS.bodyBytes);
}

export function toIsoTime(value: unknown): string | null {
  let ms: number;
  if (typeof value === "number") {
    if (!Number.isFinite(value)) return null;
    ms = Math.trunc(value > MILLISECONDS_ABOVE ? value : value * 1000);
  } else if (typeof value === "string") {
    ms = Date.parse(value);
    if (Number.isNaN(ms)) return null;
  } else {
    return null;
  }
  if (Math.abs(ms) > MAX_TIME_MS) return null;
  return new Date(ms).toISOString();
}

// JSON.stringify recurses, so a value nested a hundred thousand deep (which JSON.parse reads
// without trouble) would overflow its stack, at a depth that differs between engines and
// threads. Deeper than this, a part is written as one fixed text.
const ID_PART_DEPTH = 256;
const TOO_DEEP = "[…]";

function nestedDeeperThan(value: unknown, limit: number): boolean {
  const pending: Array<[unknown, number]> = [[value, 1]];
  for (let next = pending.pop(); next; next = pending.pop()) {
    const [item, depth] = next;
    if (typeof item !== "object" || item === null) continue;
    if (depth > limit) return true;
    for (const child of Object.values(item)) pending.push([child, depth + 1]);
  }
  return false;
}

function idPart(part: unknown): string {
  if (part === undefined || part === null) return "";
  if (typeof part === "string") return part;
  if (typeof part === "number") return Number.isFinite(part) ? String(part) : "null";
  if (typeof part === "boolean") return part ? "true" : "false";
  if (nestedDeeperThan(part, ID_PART_DEPTH)) return TOO_DEEP;
  // Objects and lists are written as JSON, so two different values rarely share an id.
  return JSON.stringify(part) ?? "";
}

// 32-bit FNV-1a over UTF-16 code units: stable across runs, so re-importing the same export
// gives the same document ids.
export function fnv1a32(text: string): number {
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193);
  }
  return hash >>> 0;
}

export function stableId(prefix: string, parts: readonly unknown[]): string {
  const hash = fnv1a32(parts.map(idPart).join("|"));
  return `${prefix}-${hash.toString(16).padStart(8, "0")}`;
}

// The first time that is present decides: one that cannot be read gives null rather than
// falling back, so a message never borrows its conversation's time by accident.
function messageTime(message: JsonObject, conversation: JsonObject): string | null {
  for (const value of [message.create_time, conversation.update_time, conversation.create_time]) {
    if (value !== undefined && value !== null) return toIsoTime(value);
  }
  return null;
}

const WHOLE_NUMBER = /^(?:0|[1-9][0-9]*)$/;

// Whole-number names first, in rising numeric order, then the rest in file order. JSON.parse
// does this by itself only for names below 2^32 - 1; larger ones it leaves in file order.
function mappingNodes(mapping: JsonObject): unknown[] {
  const numbered: string[] = [];
  const named: string[] = [];
  for (const name of Object.keys(mapping)) (WHOLE_NUMBER.test(name) ? numbered : named).push(name);
  // Without leading zeros, a longer name is the larger number.
  numbered.sort((a, b) => a.length - b.length || (a < b ? -1 : a > b ? 1 : 0));
  return [...numbered, ...named].map((name) => mapping[name]);
}

export function plural(count: number, word: string): string {
  return count === 1 ? word : `${word}s`;
}

export interface ExportReader {
  // One parsed conversations file; the shards of one export are added in shard order.
  add(value: unknown): void;
  // One element of a conversations file, for a file parsed an element at a time.
  addConversation(conversation: unknown): void;
  // Marks where the reader stands; calling what it returns forgets everything added since.
  checkpoint(): () => void;
  // The import result of everything added: one source, one receipt, one bound.
  finish(): ImportResult;
}

// The shards of a large export are one source: the 240 documents are the first ones in reading
// order across all of them, and the counts cover them all. Each shard is reduced as soon as it
// is parsed, so no two parsed shards are ever held at once.
// The receipt's retention line names where the vault lives, so the platform the import runs
// for chooses it; without one, the preview's words. Every user message, not only the kept ones,
// goes to the people finder, which reads English names better with the English lexicon.
export function createExportReader(now: Date, platform: TextPlatform = "preview", english?: EnglishNames): ExportReader {
  const documents: LocalDocument[] = [];
  const people = createChatFinder(english);
  let found = 0;
  let passedOver = 0;

  function add(value: unknown): void {
    if (!Array.isArray(value)) throw new Error(exportTexts.notAnExport);
    for (const conversation of value) addConversation(conversation);
  }

  function checkpoint(): () => void {
    const kept = { documents: documents.length, found, passedOver };
    const restorePeople = people.checkpoint();
    return () => {
      restorePeople();
      documents.length = kept.documents;
      found = kept.found;
      passedOver = kept.passedOver;
    };
  }

  function addConversation(conversation: unknown): void {
    if (!isObject(conversation)) return;
    const title = normalizeText(conversation.title, TITLE_UNITS) || exportTexts.untitled;
    const mapping = conversation.mapping;
    if (!isObject(mapping)) return;
    for (const node of mappingNodes(mapping)) {
      if (!isObject(node) || !isObject(node.message)) continue;
      const message = node.message;
      const author = message.author;
      const role = isObject(author) ? normalizeText(author.role, ROLE_UNITS).toLowerCase() : "";
      if (role !== "user") {
        passedOver++;
        continue;
      }
      const text = messageText(message);
      if (text === "") continue;
      found++;
      const updatedAt = messageTime(message, conversation);
      people.add(text, updatedAt);
      if (documents.length >= EXPORT_DOCUMENT_LIMIT) continue;
      documents.push({
        id: stableId("chatgpt", [conversation.id, message.id, updatedAt, cutWhole(text, ID_TEXT_UNITS)]),
        sourceId: EXPORT_SOURCE_ID,
        sourceKind: "chatgpt",
        title,
        preview: cutWhole(text, PREVIEW_UNITS),
        body: text,
        tags: ["local", "chatgpt", "user-authored"],
        updatedAt,
        localOnly: true,
      });
    }
  }

  function finish(): ImportResult {
    if (documents.length === 0) throw new Error(exportTexts.noUserMessages);

    const warnings: string[] = [];
    if (found > EXPORT_DOCUMENT_LIMIT) warnings.push(exportTexts.boundedWarning(EXPORT_DOCUMENT_LIMIT));
    if (passedOver > 0) warnings.push(exportTexts.excludedWarning);

    const n = documents.length;
    const source: SourceReceipt = {
      id: EXPORT_SOURCE_ID,
      kind: "chatgpt",
      title: "Private ChatGPT",
      summary: `${n} bounded user-authored ${plural(n, "message")} retained locally. Assistant and system messages stay out.`,
      state: "connected",
      recordCount: found,
      documentCount: n,
      connectedAt: now.toISOString(),
      privacy: localPrivacy(true, platformTexts(platform).exportRetention),
    };
    return { source, documents, warnings, found: people.found() };
  }

  return { add, addConversation, checkpoint, finish };
}

export function readConversationExport(value: unknown, now: Date): ImportResult {
  const reader = createExportReader(now);
  reader.add(value);
  return reader.finish();
}

export function exportSuccessText(result: ImportResult): string {
  const head = `${result.source.documentCount} user-authored messages came home. Nothing was uploaded.`;
  return [head, ...result.warnings].join(" ");
}
