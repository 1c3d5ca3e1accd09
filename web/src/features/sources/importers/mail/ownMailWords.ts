// The user's own words in the text of a mail they sent: without the message they replied to or
// passed on, the header block above it, their signature, attachment placeholders, the subject,
// links, addresses and the numbers that identify. Language-free: an attribution line in any
// language ends in a colon above quoted lines, and a quoted header block in any language is
// labels with an address among them.

import { SNAPSHOT_LIMITS } from "../../../../core/snapshot";
import { normalizeText } from "../conversationExport";
import { withoutAddresses, withoutLinks, withoutNumbers } from "../ownWords";

// The own words come first in a reply; past this much, the rest is someone else's or a paste.
const MAX_INPUT_UNITS = 65_536;
// Where a header block is looked for after an address line: "From: … <…>" then Sent/Date/To.
const HEADER_BLOCK_LINES = 3;

const QUOTED = /^ {0,3}>/;
const SIGNATURE = /^-- ?$/;
const ENDS_IN_COLON = /[:：]\s*$/;
const LABEL = /^\s*\*?[\p{L}][\p{L}\p{M} .'-]{0,30}\*?\s*[:：]/u;
const ADDRESS = /[^\s@<>()[\]:]+@[^\s@<>()[\]]+\.[^\s@<>()[\]]+/;
// "-----Original Message-----", "---------- Forwarded message ---------", Outlook's rule of
// underscores, mutt's "----- Forwarded message from … -----".
const DIVIDER = /^\s*[-_=*]{3,}/;
// An attribution line wrapped before its address: "On …, Bob Builder <" then "bob@…> wrote:".
const WRAPPED_ADDRESS = /^\s*[^\s<>]*@[^\s<>]*>/;
// What mail programs write in place of an attached or inline file: "[image: IMG_2041.jpg]",
// "<photo.png>".
const FILE_PLACEHOLDER = /\[[^\]\n]{0,100}:\s*[^\]\n]{0,200}\.[a-z][a-z0-9]{1,4}\]|<[^<>\s]{1,200}\.[a-z][a-z0-9]{1,4}>/gi;
const EMPTY_BRACKETS = /<\s*>|\(\s*\)|\[\s*\]|\bmailto:/g;
const REPLY_PREFIX = /^(?:\s*[\p{L}]{1,5}\s*(?:\[\d+\])?\s*[:：]\s*)+/u;

const isBlank = (line: string): boolean => line.trim() === "";

function nextFilled(lines: readonly string[], from: number): number {
  let at = from;
  while (at < lines.length && isBlank(lines[at])) at++;
  return at;
}

// A header block's first line: labels with an address among them, perhaps after a divider.
function headerBlockStart(lines: readonly string[], at: number, end: number): number | null {
  if (!LABEL.test(lines[at]) || !ADDRESS.test(lines[at])) return null;
  let other = false;
  for (let k = Math.max(0, at - HEADER_BLOCK_LINES); k <= Math.min(end - 1, at + HEADER_BLOCK_LINES); k++) {
    if (k !== at && LABEL.test(lines[k])) other = true;
  }
  if (!other) return null;
  let start = at;
  while (start > 0 && LABEL.test(lines[start - 1])) start--;
  return start;
}

// The lines the user wrote: above their signature and any header block or attribution of the
// message they answered, without quoted lines.
function ownLines(lines: string[]): string[] {
  let end = lines.findIndex((line) => SIGNATURE.test(line));
  if (end === -1) end = lines.length;
  const dropped = new Set<number>();
  for (let at = 0; at < end; at++) {
    if (QUOTED.test(lines[at])) continue;
    const block = headerBlockStart(lines, at, end);
    if (block !== null) {
      end = block;
      break;
    }
    if (!ENDS_IN_COLON.test(lines[at])) continue;
    const quoteStart = nextFilled(lines, at + 1);
    if (quoteStart >= end || !QUOTED.test(lines[quoteStart])) continue;
    // An attribution. Below its quote, words of the user's own are an answer given inline: the
    // attribution goes and the quote with it; with nothing below, the rest is cut.
    let after = quoteStart;
    while (after < end && (QUOTED.test(lines[after]) || isBlank(lines[after]))) after++;
    const first = at > 0 && !isBlank(lines[at - 1]) && (lines[at - 1].trimEnd().endsWith("<") || WRAPPED_ADDRESS.test(lines[at])) ? at - 1 : at;
    if (after < end) {
      dropped.add(first).add(at);
      at = after - 1;
    } else {
      end = first;
      break;
    }
  }
  while (end > 0 && (isBlank(lines[end - 1]) || DIVIDER.test(lines[end - 1]))) end--;
  return lines.slice(0, end).filter((line, at) => !dropped.has(at) && !QUOTED.test(line));
}

const withoutReplyPrefix = (subject: string): string => subject.replace(REPLY_PREFIX, "").trim().toLowerCase();

export function ownMailWords(text: string, subject: string | null): string {
  const lines = ownLines(text.slice(0, MAX_INPUT_UNITS).split(/\r\n|\r|\n/));
  const topic = subject === null ? "" : withoutReplyPrefix(subject);
  const kept = topic === "" ? lines : lines.filter((line) => withoutReplyPrefix(line) !== topic);
  const clean = withoutNumbers(withoutAddresses(withoutLinks(kept.join("\n").replace(FILE_PLACEHOLDER, " ")))).replace(EMPTY_BRACKETS, " ");
  return normalizeText(clean, SNAPSHOT_LIMITS.bodyUnits, SNAPSHOT_LIMITS.bodyBytes);
}
