// Reduces an address book (.vcf) to each card's names and e-mail addresses. Phones' vCard 2.1
// exports, cards without a VERSION line and vCard 3.0 and 4.0 are read alike; photos, phone
// numbers, places and notes are passed over unread.

import { decodeUnlabelled, freshDecoder } from "./charsets";
import type { ContactCard, ContactsReading } from "./mailTypes";
import { shownName } from "./shownName";

interface ContentLine {
  name: string; // upper-cased, without its group ("item1.")
  value: string; // decoded text, escapes still in place
}

const LINE_BREAK = /\r\n|\n|\r/;
const CONTINUATION = /^[ \t]/;
const QUOTED_PRINTABLE = /;(?:ENCODING=)?"?QUOTED-PRINTABLE"?(?:;|$)/i;
const CHARSET = /;CHARSET="?([^;":]+)"?(?:;|$)/i;
const KEPT = new Set(["BEGIN", "END", "FN", "N", "NICKNAME", "EMAIL"]);
const ESCAPE = /\\(.)/g;
const CJK = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}]/u;
const MAILTO = /^mailto:/i;
const ADDRESS = /^[^\s@]+@[^\s@]+$/;
const CHUNK = 8192;

// Each byte as one character, so lines can be cut before any charset is known: a card says
// its own, value by value.
function byteText(bytes: Uint8Array): string {
  const bom = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf ? 3 : 0;
  let text = "";
  for (let at = bom; at < bytes.length; at += CHUNK) text += String.fromCharCode(...bytes.subarray(at, at + CHUNK));
  return text;
}

function textBytes(text: string): Uint8Array {
  return Uint8Array.from(text, (character) => character.charCodeAt(0));
}

// Folded lines joined, and quoted-printable soft breaks (a line ending in "=", the next one not
// indented) too: a phone may break a value in the middle of a character's bytes.
function unfolded(text: string): string[] {
  const lines: string[] = [];
  for (const line of text.split(LINE_BREAK)) {
    const last = lines.length - 1;
    if (line === "") continue;
    if (last >= 0 && lines[last].endsWith("=") && QUOTED_PRINTABLE.test(head(lines[last]))) lines[last] = lines[last].slice(0, -1) + line;
    else if (last >= 0 && CONTINUATION.test(line)) lines[last] += line.slice(1);
    else lines.push(line);
  }
  return lines;
}

function head(line: string): string {
  const colon = line.indexOf(":");
  return colon < 0 ? line : line.slice(0, colon);
}

function quotedPrintableBytes(value: string): Uint8Array {
  const bytes: number[] = [];
  for (let at = 0; at < value.length; at++) {
    const pair = value.slice(at + 1, at + 3);
    if (value[at] === "=" && /^[0-9A-Fa-f]{2}$/.test(pair)) {
      bytes.push(parseInt(pair, 16));
      at += 2;
    } else {
      bytes.push(value.charCodeAt(at));
    }
  }
  return Uint8Array.from(bytes);
}

// Without a charset, UTF-8 where the bytes are UTF-8, else the Windows code page older
// exports wrote in; likewise for a charset no decoder answers to.
function decoded(bytes: Uint8Array, charset: string | undefined): string {
  const decoder = charset === undefined ? null : freshDecoder(charset);
  return decoder === null ? decodeUnlabelled(bytes) : decoder.decode(bytes);
}

function contentLine(line: string): ContentLine | null {
  const key = head(line);
  if (key.length === line.length) return null;
  const semicolon = key.indexOf(";");
  const dotted = semicolon < 0 ? key : key.slice(0, semicolon);
  const name = dotted.slice(dotted.lastIndexOf(".") + 1).trim().toUpperCase();
  if (!KEPT.has(name)) return null;
  const parameters = semicolon < 0 ? "" : key.slice(semicolon);
  const raw = line.slice(key.length + 1);
  const bytes = QUOTED_PRINTABLE.test(parameters) ? quotedPrintableBytes(raw) : textBytes(raw);
  return { name, value: decoded(bytes, CHARSET.exec(parameters)?.[1]) };
}

// A structured value's parts, split at separators no backslash escapes, then unescaped.
function parts(value: string, separator: ";" | ","): string[] {
  const found: string[] = [];
  let part = "";
  for (let at = 0; at < value.length; at++) {
    if (value[at] === "\\" && at + 1 < value.length) {
      part += value.slice(at, at + 2);
      at++;
    } else if (value[at] === separator) {
      found.push(part);
      part = "";
    } else {
      part += value[at];
    }
  }
  found.push(part);
  return found.map(unescaped);
}

function unescaped(text: string): string {
  return text.replace(ESCAPE, (_, escaped: string) => (escaped === "n" || escaped === "N" ? " " : escaped)).trim();
}

// "Given Family", or "FamilyGiven" as Chinese, Japanese and Korean names are written.
function structuredName(value: string): string {
  const [family = "", given = ""] = parts(value, ";");
  if (CJK.test(family) && CJK.test(given)) return family + given;
  return [given, family].filter((part) => part !== "").join(" ");
}

class CardBuilder {
  private readonly fullNames: string[] = [];
  private readonly otherNames: string[] = [];
  private readonly nicknames: string[] = [];
  private readonly addresses = new Set<string>();

  add(line: ContentLine): void {
    if (line.name === "FN") this.fullNames.push(unescaped(line.value));
    else if (line.name === "N") this.otherNames.push(structuredName(line.value));
    else if (line.name === "NICKNAME") this.nicknames.push(...parts(line.value, ","));
    else if (line.name === "EMAIL") {
      const address = line.value.trim().replace(MAILTO, "").toLowerCase();
      if (ADDRESS.test(address)) this.addresses.add(address);
    }
  }

  // The card, or null when it gives no name to show.
  card(): ContactCard | null {
    const names = new Map<string, string>();
    for (const given of [...this.fullNames, ...this.otherNames, ...this.nicknames]) {
      const name = shownName(given);
      if (name !== null && !names.has(name.toLocaleLowerCase())) names.set(name.toLocaleLowerCase(), name);
    }
    return names.size === 0 ? null : { names: [...names.values()], addresses: [...this.addresses] };
  }
}

export function readContacts(bytes: Uint8Array): ContactsReading {
  const cards: ContactCard[] = [];
  let skipped = 0;
  let open: CardBuilder | null = null;
  for (const text of unfolded(byteText(bytes))) {
    const line = contentLine(text);
    if (line === null) continue;
    const edge = line.value.trim().toUpperCase();
    if (line.name === "BEGIN" && edge === "VCARD") {
      // A card that never ended cannot be trusted to be one person.
      if (open !== null) skipped++;
      open = new CardBuilder();
    } else if (line.name === "END" && edge === "VCARD" && open !== null) {
      const card = open.card();
      if (card === null) skipped++;
      else cards.push(card);
      open = null;
    } else {
      open?.add(line);
    }
  }
  if (open !== null) skipped++;
  return { cards, skipped };
}
