// Reads the user's own sent mail out of mailboxes on disk: a Takeout mbox of gigabytes, a
// Thunderbird folder, a Maildir. Two passes over the files:
//
// 1. Every file is read in raw slices and split into messages; each message's header block
//    decides whether it is the user's sent mail, and only then is anything else of it read:
//    when it was sent, to whom, whether it was an automatic answer. Of each sent message only
//    where it lies in its file is kept, for the newest few hundred.
// 2. Those newest are read again, one at a time, and only they are taken apart as MIME for the
//    user's own words, until 240 have words left.
//
// So a mailbox costs little more than splitting it, and memory for two slices and the biggest
// message it holds (up to a cap), however big the mailbox.

import { monthKey } from "../../../../core/localMonth";
import { countMonth } from "../../../../core/peopleFinder/foundPeople";
import type { MonthCounts } from "../../../../core/snapshot";
import { mailboxesOf } from "./addressList";
import { decodeEncodedWords, UnknownCharset } from "./charsets";
import { BrokenMessage, messageBody } from "./mailBody";
import { headerTime } from "./mailDates";
import { mailKindOf } from "./mailKind";
import type { MailReading, PickedFile, SentMessage } from "./mailTypes";
import { createMboxSplitter, MAX_MESSAGE_BYTES } from "./mboxSplitter";
import { contentTypeOf, mediaTypeOf, readHead, type ContentType, type FieldName, type MessageHead } from "./messageHead";
import { ownMailWords } from "./ownMailWords";
import { createRecipientTally, isImpersonal } from "./recipients";
import { isDeleted, labelMark, pathMark, type SentMark } from "./sentMarks";

export { mailKindOf } from "./mailKind";

const KEPT_MESSAGES = 240;
export const SLICE_BYTES = 4 * 1024 * 1024;
const HEAD_BYTES = 64 * 1024;
const BODY_BYTES = 1024 * 1024;
// Sent messages whose words are looked for, newest first: some leave none (a picture alone, a
// forward), so more than are kept.
const CANDIDATES = KEPT_MESSAGES * 4;
const LABEL_LISTS_REMEMBERED = 4096;

export interface MailReadingOptions {
  ownAddresses: readonly string[];
  now: Date;
  onProgress: (fraction: number) => void;
  signal?: AbortSignal;
}

interface Where {
  file: number;
  path: string;
  start: number;
  end: number;
  mbox: boolean;
  // The file's last message, which a partial copy cuts short.
  last: boolean;
  separatorTime: number | null;
}

interface Candidate {
  file: number;
  start: number;
  end: number;
  mbox: boolean;
  time: number;
}

function throwIfAborted(signal: AbortSignal | undefined): void {
  if (signal?.aborted) throw new DOMException("Cancelled", "AbortError");
}

async function bytesOf(file: Blob, start: number, end: number): Promise<Uint8Array> {
  return new Uint8Array(await file.slice(start, end).arrayBuffer());
}

// A read begun before its turn. Its failure is met where it is awaited; a cancel may leave it
// never awaited, and that must not count as a failure no one handled.
function ahead<T>(reading: Promise<T>): Promise<T> {
  reading.catch(() => {});
  return reading;
}

function isBlank(bytes: Uint8Array): boolean {
  for (const byte of bytes) if (byte !== 0x0a && byte !== 0x0d && byte !== 0x20 && byte !== 0x09) return false;
  return true;
}

const FROM_LINE = [0x46, 0x72, 0x6f, 0x6d, 0x20];

// mboxrd escapes a body line that begins with "From " (after any ">") with one more ">"; mboxo
// escapes only "From " and leaves ">From " as it is. Taking one ">" off both reads mboxrd
// exactly and mboxo as well as it can be.
function unescapeFromLines(bytes: Uint8Array): Uint8Array {
  const drop: number[] = [];
  for (let at = bytes.indexOf(0x3e); at !== -1; at = bytes.indexOf(0x3e, at + 1)) {
    if (at > 0 && bytes[at - 1] !== 0x0a) continue;
    let from = at + 1;
    while (bytes[from] === 0x3e) from++;
    if (FROM_LINE.every((byte, k) => bytes[from + k] === byte)) drop.push(at);
    at = from;
  }
  if (drop.length === 0) return bytes;
  const out = new Uint8Array(bytes.length - drop.length);
  let read = 0;
  let written = 0;
  for (const at of drop) {
    out.set(bytes.subarray(read, at), written);
    written += at - read;
    read = at + 1;
  }
  out.set(bytes.subarray(read), written);
  return out;
}

function indexOfBytes(haystack: Uint8Array, needle: Uint8Array, from: number): number {
  for (let at = haystack.indexOf(needle[0], from); at !== -1; at = haystack.indexOf(needle[0], at + 1)) {
    let k = 1;
    while (k < needle.length && haystack[at + k] === needle[k]) k++;
    if (k === needle.length) return at;
  }
  return -1;
}

// A message cut short by a partial copy: an mbox's last line without its line break, or a
// multipart without its closing boundary.
function cutShort(bytes: Uint8Array, type: ContentType, mbox: boolean): boolean {
  if (mbox && bytes[bytes.length - 1] !== 0x0a) return true;
  const boundary = type.params.boundary;
  if (!type.type.startsWith("multipart/") || !boundary) return false;
  return indexOfBytes(bytes, new TextEncoder().encode(`--${boundary.trimEnd()}--`), 0) === -1;
}

function isCalendarReply(contentType: string | null): boolean {
  const media = mediaTypeOf(contentType);
  return (media === "text/calendar" || media === "application/ics") && /^reply$/i.test(contentTypeOf(contentType).params.method ?? "");
}

// An answer to an invitation is a text/calendar part with method=REPLY somewhere in the
// message: each part's header block, after a boundary line, is looked at.
function hasCalendarReplyPart(bytes: Uint8Array, bodyStart: number): boolean {
  for (let at = bytes.indexOf(0x2d, bodyStart); at !== -1; at = bytes.indexOf(0x2d, at + 1)) {
    if (bytes[at - 1] !== 0x0a || bytes[at + 1] !== 0x2d) continue;
    const lineEnd = bytes.indexOf(0x0a, at);
    if (lineEnd === -1) return false;
    if (isCalendarReply(readHead(bytes.subarray(lineEnd + 1, Math.min(bytes.length, lineEnd + 1 + HEAD_BYTES)))?.value("content-type") ?? null)) return true;
    at = lineEnd;
  }
  return false;
}

// A Message-ID as a 53-bit number (two FNV-1a hashes): tens of thousands of them are held for the
// whole import, and a chance collision among them is below one in a billion.
function messageKey(id: string): number {
  let low = 0x811c9dc5;
  let high = 0x01000193;
  for (let at = 0; at < id.length; at++) {
    const unit = id.charCodeAt(at);
    low = Math.imul(low ^ unit, 0x01000193);
    high = Math.imul(high ^ unit, 0x5bd1e995);
  }
  return (high >>> 11) * 0x100000000 + (low >>> 0);
}

const firstAddress = (value: string | null): string | null => (value === null ? null : (mailboxesOf(value)[0]?.address.toLowerCase() ?? null));

function mostFrequent(counts: ReadonlyMap<string, number>): string | null {
  let found: string | null = null;
  let best = 0;
  for (const [key, count] of counts) {
    if (count > best) [found, best] = [key, count];
  }
  return found;
}

export async function readMailboxes(files: readonly PickedFile[], options: MailReadingOptions): Promise<MailReading> {
  const { signal, onProgress } = options;
  const now = options.now.getTime();
  const ownGiven = new Set(options.ownAddresses.map((address) => address.trim().toLowerCase()));
  const sentMonths: MonthCounts = {};
  const ownFound = new Map<string, number>();
  const fromCounts = new Map<string, number>();
  const recipients = createRecipientTally();
  const messageIds = new Set<number>();
  let candidates: Candidate[] = [];
  let messages = 0;
  let skipped = 0;
  let sentCount = 0;
  let marked = false;

  const total = files.reduce((sum, { file }) => sum + file.size, 0);
  let read = 0;
  let reported = 0;
  const progress = (bytes: number): void => {
    read += bytes;
    if (read - reported < SLICE_BYTES) return;
    reported = read;
    onProgress(Math.min(read / total, 0.99));
  };

  // Never more than twice the candidates: cut back to the newest whenever full, and from then on
  // pass over what is older than all of those.
  let oldestKept = -Infinity;
  function keepCandidate(candidate: Candidate): void {
    if (candidate.time <= oldestKept) return;
    candidates.push(candidate);
    if (candidates.length < CANDIDATES * 2) return;
    candidates = candidates.sort((a, b) => b.time - a.time).slice(0, CANDIDATES);
    oldestKept = candidates[CANDIDATES - 1].time;
  }

  // Takeout repeats a few label lists on every message.
  const labelMarks = new Map<string, SentMark>();
  function labelled(labels: string): SentMark {
    let mark = labelMarks.get(labels);
    if (mark === undefined) {
      if (labelMarks.size >= LABEL_LISTS_REMEMBERED) labelMarks.clear();
      labelMarks.set(labels, (mark = labelMark(labels)));
    }
    return mark;
  }

  // `filed` is what the file's path says of every message in it.
  function survey(bytes: Uint8Array | null, where: Where, filed: SentMark): void {
    if (bytes !== null && isBlank(bytes)) return;
    messages++;
    const head = bytes === null ? null : readHead(bytes);
    if (bytes === null || head === null) {
      skipped++;
      return;
    }
    if (where.last && cutShort(bytes, contentTypeOf(head.value("content-type")), where.mbox)) {
      skipped++;
      return;
    }
    const labels = head.value("x-gmail-labels");
    const mark = labels === null ? filed : labelled(labels);
    if (mark === "never" || filed === "never") return;
    const sent = mark === "sent" || filed === "sent";
    marked ||= sent;
    // Who the user is, where nothing says: the sender of most messages.
    const guessing = !marked && ownGiven.size === 0;
    if (!sent && ownGiven.size === 0 && !guessing) return;
    const sender = firstAddress(head.value("from"));
    const deleted = (): boolean => isDeleted(head.value("x-mozilla-status"), head.value("x-mozilla-status2"), where.path);
    if (sent || (sender !== null && ownGiven.has(sender))) {
      if (!deleted()) surveySent(bytes, head, sender, where);
    } else if (guessing && sender !== null && !isImpersonal(sender) && !head.has("list-id") && !deleted()) {
      fromCounts.set(sender, (fromCounts.get(sender) ?? 0) + 1);
    }
  }

  function surveySent(bytes: Uint8Array, head: MessageHead, sender: string | null, where: Where): void {
    const field = (name: FieldName): string | null => head.value(name);
    // Not the user's own writing: an automatic answer, a message passed on again, a reply to an
    // invitation.
    const automatic = field("auto-submitted");
    if (head.resent || (automatic !== null && !/^no\b/i.test(automatic))) return;
    const type = field("content-type");
    if (mediaTypeOf(type).startsWith("multipart/") ? hasCalendarReplyPart(bytes, head.bodyStart) : isCalendarReply(type)) return;
    // The same message in two picked mailboxes (Sent and All Mail) is one message.
    const id = field("message-id");
    if (id !== null && id !== "") {
      const key = messageKey(id);
      if (messageIds.has(key)) return;
      messageIds.add(key);
    }
    const date = field("date");
    const time = (date === null ? null : headerTime(date)) ?? where.separatorTime;
    const month = time !== null && time <= now ? monthKey(new Date(time)) : null;
    sentCount++;
    countMonth(sentMonths, month);
    if (sender !== null) ownFound.set(sender, (ownFound.get(sender) ?? 0) + 1);
    // A list's members are the list's, not people the user wrote to.
    if (!head.has("list-id")) recipients.add([...head.values("to"), ...head.values("cc")], month);
    if (time !== null) keepCandidate({ file: where.file, start: where.start, end: where.end, mbox: where.mbox, time });
  }

  for (const [index, { file, path }] of files.entries()) {
    throwIfAborted(signal);
    const size = file.size;
    const head = await bytesOf(file, 0, Math.min(size, HEAD_BYTES));
    const kind = mailKindOf(head, path);
    if (kind === "message") {
      const where = { file: index, path, start: 0, end: size, mbox: false, last: true, separatorTime: null };
      survey(size > MAX_MESSAGE_BYTES ? null : size <= HEAD_BYTES ? head : await bytesOf(file, 0, size), where, pathMark(path));
    } else if (kind === "mbox") {
      const filed = pathMark(path);
      const splitter = createMboxSplitter((message) =>
        survey(message.bytes, { file: index, path, start: message.start, end: message.end, mbox: true, last: message.end === size, separatorTime: message.separatorTime }, filed),
      );
      // The next slice is read from disk while this one is split.
      const sliceAt = (start: number): Promise<Uint8Array> | null => (start >= size ? null : ahead(bytesOf(file, start, Math.min(size, start + SLICE_BYTES))));
      let next = sliceAt(0);
      for (let start = 0; next !== null; start += SLICE_BYTES) {
        const slice = await next;
        throwIfAborted(signal);
        next = sliceAt(start + SLICE_BYTES);
        splitter.push(slice);
        progress(slice.length);
      }
      splitter.end();
      continue;
    }
    progress(size);
  }

  // The newest sent messages, read again for their words until enough have some.
  const sent: SentMessage[] = [];
  candidates.sort((a, b) => b.time - a.time);
  // Only a message's start is read: the words a person writes come before what they attach.
  const start = (at: number): Promise<Uint8Array> | null => {
    const candidate = candidates[at];
    return candidate === undefined ? null : ahead(bytesOf(files[candidate.file].file, candidate.start, Math.min(candidate.end, candidate.start + BODY_BYTES)));
  };
  let next = start(0);
  for (let at = 0; next !== null && sent.length < KEPT_MESSAGES; at++) {
    const raw = await next;
    throwIfAborted(signal);
    next = start(at + 1);
    const candidate = candidates[at];
    const bytes = candidate.mbox ? unescapeFromLines(raw) : raw;
    const head = readHead(bytes);
    if (head === null) continue;
    let body;
    try {
      body = await messageBody(bytes, mediaTypeOf(head.value("content-type")).startsWith("multipart/"));
    } catch (failure) {
      if (!(failure instanceof BrokenMessage || failure instanceof UnknownCharset)) throw failure;
      skipped++;
      continue;
    }
    if (body === "calendar reply") continue;
    const subject = head.value("subject");
    const text = ownMailWords(body.text, subject === null ? null : decodeEncodedWords(subject));
    if (text !== "") sent.push({ time: new Date(candidate.time).toISOString(), text });
  }

  const ownAddresses = [...ownFound.entries()].sort((a, b) => b[1] - a[1]).map(([address]) => address);
  onProgress(1);
  return {
    sent,
    sentCount,
    sentMonths,
    recipients: recipients.result(new Set([...ownGiven, ...ownAddresses])),
    ownAddresses,
    likelyOwnAddress: !marked && ownGiven.size === 0 ? mostFrequent(fromCounts) : null,
    messages,
    skipped,
  };
}
