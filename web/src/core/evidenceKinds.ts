// What one piece of a person's evidence is, and how each place that shows it says so: a
// reference's label, the suggestion's line, the working read, the companion's digest and the
// chart. One table, so a new kind of evidence is said the same way everywhere.

import { groupedNumber } from "./format";

export type EvidenceKind = "sent" | "mentions" | "mailed" | "met" | "listed";

interface EvidenceWords {
  // The reference's label, kept with it in the vault.
  label: string;
  // The suggestion's line: "Direct message · 1,204 messages you sent".
  line(count: number): string;
  // The working read's count: "1,204 messages you sent".
  read(count: number): string;
  // The digest's words for what the count counts.
  digest: string;
  // Whether its months are evidence a chart can show (an address book has none).
  charted: boolean;
}

function counted(count: number, one: string, other: string): string {
  return `${groupedNumber(count)} ${count === 1 ? one : other}`;
}

const words: Readonly<Record<EvidenceKind, EvidenceWords>> = {
  sent: {
    label: "Direct message",
    line: (count) => `Direct message · ${counted(count, "message", "messages")} you sent`,
    read: (count) => counted(count, "message you sent", "messages you sent"),
    digest: "messages you sent",
    charted: true,
  },
  mentions: {
    label: "Your own words",
    line: (count) => `Your own words · mentioned in ${groupedNumber(count)} of your messages`,
    read: (count) => counted(count, "of your messages mentions them", "of your messages mention them"),
    digest: "your messages that mention them",
    charted: true,
  },
  mailed: {
    label: "Mail you sent",
    line: (count) => `Mail · ${counted(count, "mail", "mails")} you sent them`,
    read: (count) => counted(count, "mail you sent them", "mails you sent them"),
    digest: "mails you sent them",
    charted: true,
  },
  met: {
    label: "Calendar",
    line: (count) => `Calendar · ${counted(count, "meeting", "meetings")} with them`,
    read: (count) => counted(count, "meeting on your calendar", "meetings on your calendar"),
    digest: "meetings on your calendar",
    charted: true,
  },
  listed: {
    label: "Address book",
    line: () => "Address book · a card of yours names them",
    read: () => "named in your address book",
    digest: "named in your address book",
    charted: false,
  },
};

export function isEvidenceKind(value: unknown): value is EvidenceKind {
  return typeof value === "string" && Object.hasOwn(words, value);
}

// A stored kind of any shape: what older vaults hold is read as a mention, as before.
export function evidenceWords(kind: unknown): EvidenceWords {
  return words[isEvidenceKind(kind) ? kind : "mentions"];
}
