// The two files of a Discord channel folder that the importer reads: channel.json, for the
// kind of place alone, and the messages in either of their formats, for time and text alone.
// Ids, names and attachments are passed over where they stand; recipients are only counted.

export type ChannelKind = "direct" | "group" | "server";

// One sent message as the package holds it; neither member is checked here.
export interface RawMessage {
  timestamp: unknown;
  contents: unknown;
}

type JsonObject = Record<string, unknown>;

function isObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// Older packages number the type, newer ones name it. Server channels are text, voice,
// announcement, threads, stage, directory, forum and media (and the two kinds added in 2025);
// a guild object says so whatever the type.
const SERVER_TYPES = new Set([0, 2, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18]);
const SERVER_NAME = /^(?:GUILD_|ANNOUNCEMENT_THREAD$|PUBLIC_THREAD$|PRIVATE_THREAD$|NEWS_THREAD$)/;

export function channelKind(channel: unknown): ChannelKind | null {
  if (!isObject(channel)) return null;
  const type = typeof channel.type === "string" ? channel.type.trim().toUpperCase() : channel.type;
  if (type === 1 || type === "DM") return "direct";
  if (type === 3 || type === "GROUP_DM") return "group";
  if (isObject(channel.guild)) return "server";
  if (typeof type === "number" && SERVER_TYPES.has(type)) return "server";
  if (typeof type === "string" && SERVER_NAME.test(type)) return "server";
  return null;
}

// A direct message between the user and exactly one other person. The recipients are counted,
// never kept: they are ids, and the names behind them stay in the index the reader never opens.
export function isOneToOne(channel: unknown): boolean {
  return channelKind(channel) === "direct" && isObject(channel) && Array.isArray(channel.recipients) && channel.recipients.length === 2;
}

// messages.json: a list of objects, newest first. Its ids are bare numbers beyond 2^53, which
// JSON.parse rounds; they are never used.
export function jsonMessages(value: unknown): RawMessage[] | null {
  if (!Array.isArray(value)) return null;
  return value.filter(isObject).map((message) => ({ timestamp: message.Timestamp, contents: message.Contents }));
}

function fieldEnd(text: string, from: number): number {
  for (let at = from; at < text.length; at++) {
    const unit = text.charCodeAt(at);
    if (unit === 0x2c || unit === 0x0a || unit === 0x0d) return at;
  }
  return text.length;
}

// messages.csv: RFC 4180, a header naming the columns, fields quoted where they hold a comma,
// a quote or a line break. A quote inside an unquoted field is taken as it stands.
export function csvRows(text: string): string[][] {
  const rows: string[][] = [];
  let row: string[] = [];
  let at = text.charCodeAt(0) === 0xfeff ? 1 : 0;
  // Each turn reads one field and the separator after it; slices, not characters, are joined,
  // since a channel's file can hold a hundred thousand messages.
  for (;;) {
    let field = "";
    if (text[at] === '"') {
      at++;
      for (;;) {
        const close = text.indexOf('"', at);
        if (close < 0) {
          field += text.slice(at);
          at = text.length;
          break;
        }
        field += text.slice(at, close);
        at = close + 1;
        if (text[at] !== '"') break;
        field += '"';
        at++;
      }
    }
    const end = fieldEnd(text, at);
    field += text.slice(at, end);
    at = end;
    row.push(field);
    if (at >= text.length) {
      if (!(row.length === 1 && row[0] === "")) rows.push(row);
      return rows;
    }
    if (text[at] === ",") {
      at++;
      continue;
    }
    rows.push(row);
    row = [];
    at += text[at] === "\r" && text[at + 1] === "\n" ? 2 : 1;
  }
}

export function csvMessages(text: string): RawMessage[] | null {
  const [header, ...rows] = csvRows(text);
  if (!header) return null;
  const names = header.map((name) => name.trim().toLowerCase());
  const timestamp = names.indexOf("timestamp");
  const contents = names.indexOf("contents");
  if (timestamp < 0 || contents < 0) return null;
  return rows
    .filter((row) => !(row.length === 1 && row[0] === ""))
    .map((row) => ({ timestamp: row[timestamp], contents: row[contents] }));
}
