// Bytes of a named charset as text, and RFC 2047 encoded words ("=?iso-2022-jp?B?…?=").
//
// Every decode gets a TextDecoder of its own. WebKit's ISO-2022-JP decoder keeps state from one
// decode() to the next, so a reused one puts U+FFFD before the text of every call after the
// first; a decoder per call costs a microsecond and is right for every charset.

// Labels mail programs write that the Encoding Standard does not list, for encodings it has.
const ALIASES: Record<string, string> = {
  cp932: "shift_jis",
  "ms-kanji": "shift_jis",
  cp936: "gbk",
  ms936: "gbk",
  cp949: "euc-kr",
  uhc: "euc-kr",
  cp950: "big5",
  "iso-2022-jp-1": "iso-2022-jp",
  "iso-2022-jp-2": "iso-2022-jp",
  "iso-2022-jp-3": "iso-2022-jp",
};

export class UnknownCharset extends Error {}

// A decoder of its own for one decode, or null where no encoding answers to the label (an
// unknown or made-up name, and ISO-2022-KR, ISO-2022-CN and HZ, which the Encoding Standard
// turns away because the same bytes read as text to one program and as markup to another).
export function freshDecoder(charset: string): TextDecoder | null {
  const label = charset.trim().replace(/^"|"$/g, "").toLowerCase();
  for (const candidate of [ALIASES[label] ?? label, label.replace(/_/g, "-"), label.replace(/^x-/, "")]) {
    try {
      return new TextDecoder(candidate);
    } catch {
      // not this spelling
    }
  }
  return null;
}

export function decodeBytes(bytes: Uint8Array, charset: string): string {
  const decoder = freshDecoder(charset);
  if (decoder === null) throw new UnknownCharset(charset);
  return decoder.decode(bytes);
}

// Bytes whose charset nobody named: UTF-8 when they are UTF-8, else the single-byte Western
// charset that unlabelled legacy mail almost always is. Neither keeps state between calls.
const utf8 = new TextDecoder("utf-8", { fatal: true });
const western = new TextDecoder("windows-1252");

export function decodeUnlabelled(bytes: Uint8Array): string {
  try {
    return utf8.decode(bytes);
  } catch {
    return western.decode(bytes);
  }
}

const ENCODED_WORD = /=\?([^?\s]+)\?([QqBb])\?([^?\s]*)\?=/g;
const BETWEEN_WORDS = /^[ \t\r\n]+$/;
const BASE64_SPARE = /[^A-Za-z0-9+/]/g;

function wordBytes(encoding: string, text: string): Uint8Array {
  if (encoding === "B" || encoding === "b") {
    const clean = text.replace(BASE64_SPARE, "");
    const usable = clean.slice(0, clean.length - (clean.length % 4 === 1 ? 1 : 0));
    const padded = usable + "=".repeat((4 - (usable.length % 4)) % 4);
    try {
      return Uint8Array.from(atob(padded), (character) => character.charCodeAt(0));
    } catch {
      return new Uint8Array(0);
    }
  }
  const bytes: number[] = [];
  for (let at = 0; at < text.length; at++) {
    const character = text[at];
    const hex = character === "=" ? text.slice(at + 1, at + 3) : "";
    if (/^[0-9A-Fa-f]{2}$/.test(hex)) {
      bytes.push(parseInt(hex, 16));
      at += 2;
    } else bytes.push(character === "_" ? 0x20 : text.charCodeAt(at) & 0xff);
  }
  return Uint8Array.from(bytes);
}

// Adjacent words of one charset are decoded as one run of bytes: senders split a character's
// bytes across two words, and the space between encoded words is folding, not text. A charset
// no encoding answers to makes the whole text unreadable (null), rather than mojibake.
export function decodeEncodedWords(text: string): string | null {
  if (!text.includes("=?")) return text;
  let out = "";
  let last = 0;
  let run: { charset: string; bytes: Uint8Array[] } | null = null;
  const flush = (): boolean => {
    if (run === null) return true;
    const decoder = freshDecoder(run.charset.replace(/\*.*$/, ""));
    if (decoder === null) return false;
    const size = run.bytes.reduce((sum, part) => sum + part.length, 0);
    const joined = new Uint8Array(size);
    let at = 0;
    for (const part of run.bytes) {
      joined.set(part, at);
      at += part.length;
    }
    out += decoder.decode(joined);
    run = null;
    return true;
  };
  for (const match of text.matchAll(ENCODED_WORD)) {
    const between = text.slice(last, match.index);
    const charset = match[1].toLowerCase();
    if (run !== null && (between === "" || BETWEEN_WORDS.test(between)) && run.charset === charset) {
      run.bytes.push(wordBytes(match[2], match[3]));
    } else {
      if (run !== null && !(between === "" || BETWEEN_WORDS.test(between))) {
        if (!flush()) return null;
        out += between;
      } else if (run === null) out += between;
      else if (!flush()) return null;
      run = { charset, bytes: [wordBytes(match[2], match[3])] };
    }
    last = match.index + match[0].length;
  }
  if (!flush()) return null;
  return (out + text.slice(last)).replace(/[\r\n]+/g, " ");
}
