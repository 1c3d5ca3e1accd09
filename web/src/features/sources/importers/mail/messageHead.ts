// The header block of a message, read from its raw bytes as far as the questions asked of it
// need: where each field asked about stands is found by comparing bytes, and a value becomes
// text only when asked for. Most messages of an export are passed over after their labels,
// the second line of a Takeout message, so the rest of their header is never read.

import { decodeUnlabelled } from "./charsets";

const FIELDS = [
  "from",
  "date",
  "to",
  "cc",
  "subject",
  "message-id",
  "list-id",
  "content-type",
  "auto-submitted",
  "x-gmail-labels",
  "x-mozilla-status",
  "x-mozilla-status2",
] as const;

export type FieldName = (typeof FIELDS)[number];

const LINE_FEED = 0x0a;
const CARRIAGE_RETURN = 0x0d;
const SPACE = 0x20;
const TAB = 0x09;
const COLON = 0x3a;
// Field names are short; a colon further in is part of a body line.
const MAX_NAME_BYTES = 80;
const RESENT = Array.from("resent-", (character) => character.charCodeAt(0));

// Each field asked about by its place in FIELDS, found among the names of its length.
const BY_LENGTH: [number, number[]][][] = [];
FIELDS.forEach((name, place) => (BY_LENGTH[name.length] ??= []).push([place, Array.from(name, (character) => character.charCodeAt(0))]));
const PLACE = new Map<FieldName, number>(FIELDS.map((name, place) => [name, place]));

// Letters compare without case; the other bytes of these names are unchanged by the 0x20 bit.
function sameName(bytes: Uint8Array, start: number, name: readonly number[]): boolean {
  for (let k = 0; k < name.length; k++) if ((bytes[start + k] | 0x20) !== name[k]) return false;
  return true;
}

// A value's end, its line break left out.
function valueEnd(bytes: Uint8Array, lineEnd: number): number {
  let end = lineEnd;
  if (end > 0 && bytes[end - 1] === LINE_FEED) end--;
  if (end > 0 && bytes[end - 1] === CARRIAGE_RETURN) end--;
  return end;
}

// Where the colon of a field line stands, or -1 where the line is no field.
function colonOf(bytes: Uint8Array, lineStart: number, lineEnd: number): number {
  const limit = Math.min(lineEnd, lineStart + MAX_NAME_BYTES);
  for (let at = lineStart; at < limit; at++) {
    const byte = bytes[at];
    if (byte === COLON) return at === lineStart ? -1 : at;
    if (byte === LINE_FEED) return -1;
  }
  return -1;
}

export class MessageHead {
  readonly bytes: Uint8Array;
  // Every occurrence so far of each field asked about, by the field's place: its value's start
  // and end, in pairs.
  private readonly ranges: (number[] | undefined)[] = [];
  private next = 0;
  private complete = false;
  private foundResent = false;
  private end = 0;

  constructor(bytes: Uint8Array) {
    this.bytes = bytes;
  }

  // Reads on past the field in place `until` (and its folded lines), or to the end of the block.
  private readOn(until = -1): void {
    const bytes = this.bytes;
    let open: number[] | null = null;
    let found = false;
    let lineStart = this.next;
    while (lineStart < bytes.length) {
      const lineFeed = bytes.indexOf(LINE_FEED, lineStart);
      const lineEnd = lineFeed === -1 ? bytes.length : lineFeed + 1;
      const first = bytes[lineStart];
      if (first === SPACE || first === TAB) {
        // A folded line continues the field above it.
        if (open !== null) open[open.length - 1] = valueEnd(bytes, lineEnd);
        lineStart = lineEnd;
        continue;
      }
      if (found) {
        this.next = lineStart;
        return;
      }
      const blank = first === LINE_FEED || (first === CARRIAGE_RETURN && bytes[lineStart + 1] === LINE_FEED);
      const colon = blank ? -1 : colonOf(bytes, lineStart, lineEnd);
      if (colon === -1) {
        // A blank line ends the block; so does a line that is no field, which begins the body.
        this.end = blank ? lineEnd : lineStart;
        this.next = this.end;
        this.complete = true;
        return;
      }
      let nameEnd = colon;
      while (nameEnd > lineStart && (bytes[nameEnd - 1] === SPACE || bytes[nameEnd - 1] === TAB)) nameEnd--;
      open = null;
      for (const [place, codes] of BY_LENGTH[nameEnd - lineStart] ?? []) {
        if (!sameName(bytes, lineStart, codes)) continue;
        open = this.ranges[place] ??= [];
        open.push(colon + 1, valueEnd(bytes, lineEnd));
        found = place === until;
        break;
      }
      if (open === null && nameEnd - lineStart > RESENT.length && sameName(bytes, lineStart, RESENT)) this.foundResent = true;
      lineStart = lineEnd;
    }
    this.end = this.next = bytes.length;
    this.complete = true;
  }

  private rangesOf(name: FieldName, all: boolean): number[] | undefined {
    const place = PLACE.get(name) ?? -1;
    if (!this.complete && (all || this.ranges[place] === undefined)) this.readOn(all ? -1 : place);
    return this.ranges[place];
  }

  private text(start: number, end: number): string {
    return decodeUnlabelled(this.bytes.subarray(start, end)).replace(/\r?\n/g, "").trim();
  }

  has(name: FieldName): boolean {
    return this.rangesOf(name, false) !== undefined;
  }

  // The first occurrence's value, unfolded, or null where the field is absent.
  value(name: FieldName): string | null {
    const found = this.rangesOf(name, false);
    return found === undefined ? null : this.text(found[0], found[1]);
  }

  values(name: FieldName): string[] {
    const found = this.rangesOf(name, true) ?? [];
    const values: string[] = [];
    for (let k = 0; k < found.length; k += 2) values.push(this.text(found[k], found[k + 1]));
    return values;
  }

  // A Resent-* field: a message passed on again, not one the user wrote.
  get resent(): boolean {
    if (!this.complete) this.readOn();
    return this.foundResent;
  }

  // Where the body begins: after the blank line, or where a line that is no field ends the block.
  get bodyStart(): number {
    if (!this.complete) this.readOn();
    return this.end;
  }
}

// The header block at the start of `bytes`, or null where the bytes begin with no field.
export function readHead(bytes: Uint8Array): MessageHead | null {
  const lineFeed = bytes.indexOf(LINE_FEED);
  return colonOf(bytes, 0, lineFeed === -1 ? bytes.length : lineFeed + 1) === -1 ? null : new MessageHead(bytes);
}

export interface ContentType {
  type: string; // lower case, "text/plain" where none is given
  params: Record<string, string>; // names in lower case
}

const PARAMETER = /;\s*([^\s=;]+)\s*=\s*(?:"((?:[^"\\]|\\.)*)"|([^\s;]*))/g;

// The type alone, where its parameters are not needed.
export function mediaTypeOf(value: string | null): string {
  if (value === null) return "text/plain";
  const cut = value.indexOf(";");
  return (cut === -1 ? value : value.slice(0, cut)).trim().toLowerCase() || "text/plain";
}

export function contentTypeOf(value: string | null): ContentType {
  const type = mediaTypeOf(value);
  if (value === null) return { type, params: {} };
  const cut = value.indexOf(";");
  const params: Record<string, string> = {};
  if (cut !== -1) {
    for (const match of value.slice(cut).matchAll(PARAMETER)) {
      const key = match[1].toLowerCase();
      if (!(key in params)) params[key] = match[2] !== undefined ? match[2].replace(/\\(.)/g, "$1") : match[3];
    }
  }
  return { type, params };
}
