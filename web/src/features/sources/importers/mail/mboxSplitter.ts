// Splits the raw bytes of an mbox into its messages as the slices of the file arrive, so a file
// of gigabytes is never held or decoded whole: each message has its own charset, and most are
// passed over after a look at their headers.
//
// A message starts after a separator line, `From <sender> <asctime date>`, and runs to the next
// one. Only a date-shaped line counts: Thunderbird's IMAP store leaves body lines that begin
// with "From " unescaped, and a bare `^From ` split would cut those messages in two. A separator
// may straddle two slices; the piece at the end of one is held until the next completes it.

import { separatorTime } from "./mailDates";

// A bigger message is passed over (and counted) rather than held: no sent mail's own words need
// more, and a mailbox of attachments must not cost more memory than one of them.
export const MAX_MESSAGE_BYTES = 32 * 1024 * 1024;
// A separator is a short line; a longer one that begins with "From " is a body line.
const MAX_SEPARATOR_BYTES = 1024;

const LINE_FEED = 0x0a;
const FROM = [0x46, 0x72, 0x6f, 0x6d, 0x20];

export interface SplitMessage {
  // The message after its separator line, or null when it is over the cap.
  bytes: Uint8Array | null;
  // Offsets in the file: its first byte, and just past its last.
  start: number;
  end: number;
  // The separator's date (ms since 1970), or null where it names an impossible one.
  separatorTime: number | null;
}

export interface MboxSplitter {
  // A message that ends within the slice is handed over as a view of it: the slice must not be
  // written to while the message is in use.
  push(slice: Uint8Array): void;
  end(): void;
}

interface OpenMessage {
  start: number;
  time: number | null;
  parts: Uint8Array[];
  size: number;
  over: boolean;
}

function joined(parts: readonly Uint8Array[]): Uint8Array {
  if (parts.length === 1) return parts[0];
  const out = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

// A separator is ASCII; any single-byte decoder keeps the offsets. It keeps no state between calls.
const singleByte = new TextDecoder("windows-1252");

// The separator's time when the line is one, else undefined.
function separatorOf(line: Uint8Array): number | null | undefined {
  if (line.length > MAX_SEPARATOR_BYTES) return undefined;
  return separatorTime(singleByte.decode(line));
}

// Whether the bytes from `at` begin "From ", as far as the slice goes.
function couldBeginFrom(slice: Uint8Array, at: number): boolean {
  for (let k = 0; k < FROM.length && at + k < slice.length; k++) if (slice[at + k] !== FROM[k]) return false;
  return true;
}

export function createMboxSplitter(onMessage: (message: SplitMessage) => void, maxMessageBytes = MAX_MESSAGE_BYTES): MboxSplitter {
  let offset = 0;
  let atLineStart = true;
  let current: OpenMessage | null = null;
  // A line begun at the end of the last slice that may yet be a separator, and where it began.
  let pending: Uint8Array | null = null;
  let pendingStart = 0;

  function add(part: Uint8Array): void {
    if (current === null || part.length === 0) return;
    current.size += part.length;
    if (current.over) return;
    if (current.size > maxMessageBytes + MAX_SEPARATOR_BYTES) {
      current.over = true;
      current.parts = [];
    } else current.parts.push(part);
  }

  function close(end: number): void {
    if (current === null) return;
    const { start, time, parts, over } = current;
    current = null;
    const size = end - start;
    const bytes = over || size > maxMessageBytes ? null : joined(parts).subarray(0, size);
    onMessage({ bytes, start, end, separatorTime: time });
  }

  function open(start: number, time: number | null): void {
    current = { start, time, parts: [], size: 0, over: false };
  }

  return {
    push(slice) {
      const length = slice.length;
      let segment = 0;
      let at = 0;
      if (pending !== null) {
        const lineFeed = slice.indexOf(LINE_FEED);
        const lineEnd = lineFeed === -1 ? length : lineFeed + 1;
        const line = pending.length + lineEnd <= MAX_SEPARATOR_BYTES ? joined([pending, slice.subarray(0, lineEnd)]) : null;
        pending = null;
        if (lineFeed === -1) {
          if (line !== null) pending = line;
          add(slice.slice());
          offset += length;
          atLineStart = false;
          return;
        }
        const time = line === null ? undefined : separatorOf(line);
        if (time !== undefined) {
          close(pendingStart);
          open(offset + lineEnd, time);
          segment = lineEnd;
        }
        at = lineEnd;
      }
      for (;;) {
        at = slice.indexOf(FROM[0], at);
        if (at === -1) break;
        if (at === 0 ? !atLineStart : slice[at - 1] !== LINE_FEED) {
          at++;
          continue;
        }
        const lineFeed = slice.indexOf(LINE_FEED, at);
        if (lineFeed === -1) {
          if (couldBeginFrom(slice, at) && length - at <= MAX_SEPARATOR_BYTES) {
            pending = slice.slice(at);
            pendingStart = offset + at;
          }
          break;
        }
        const time = couldBeginFrom(slice, at) && lineFeed - at >= FROM.length ? separatorOf(slice.subarray(at, lineFeed + 1)) : undefined;
        if (time !== undefined) {
          add(slice.subarray(segment, at));
          close(offset + at);
          open(offset + lineFeed + 1, time);
          segment = lineFeed + 1;
        }
        at = lineFeed + 1;
      }
      // What runs on into the next slice is copied: held by reference, it would keep the whole
      // slice alive for a message's last few kilobytes.
      add(slice.slice(segment));
      offset += length;
      if (length > 0) atLineStart = slice[length - 1] === LINE_FEED;
    },
    end() {
      if (pending !== null) {
        const time = separatorOf(pending);
        pending = null;
        if (time !== undefined) {
          close(pendingStart);
          open(offset, time);
        }
      }
      close(offset);
    },
  };
}
