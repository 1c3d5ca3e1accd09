// What a picked file is, from its first bytes and its path: an mbox (one file of many messages,
// each after a `From <sender> <date>` line), one message on its own (a Maildir file, an .eml),
// or neither.

import { separatorTime } from "./mailDates";
import { readHead } from "./messageHead";

const MAX_FIRST_LINE = 1024;
// Maildir delivers each message as a file in cur/ or new/.
const MAILDIR_FILE = /(?:^|[\\/])(?:cur|new)[\\/][^\\/]+$/;

export type MailKind = "mbox" | "message";

// `head` is the file's first bytes, up to 64 KiB.
export function mailKindOf(head: Uint8Array, path: string): MailKind | null {
  if (head.length === 0) return null;
  const lineFeed = head.indexOf(0x0a);
  const firstLine = head.subarray(0, lineFeed === -1 ? head.length : lineFeed + 1);
  if (firstLine.length <= MAX_FIRST_LINE && separatorTime(String.fromCharCode(...firstLine)) !== undefined) return "mbox";
  if (MAILDIR_FILE.test(path)) return "message";
  // A calendar or a vCard is lines of `NAME:value` too: a message names a sender, a date or a
  // delivery among them.
  const fields = readHead(head);
  return fields !== null && (fields.has("from") || fields.has("date") || fields.has("message-id")) ? "message" : null;
}
