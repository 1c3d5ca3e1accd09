// What the finders hand over: a person the user's own data suggests, with the counts that are its
// evidence. Nothing here is kept until the user confirms, and a Discord conversation's id never
// leaves the import worker.

import { monthKey } from "../localMonth";
import type { EvidenceKind, MonthCounts } from "../snapshot";

export type { MonthCounts };

// Where a person was found, and so what their evidence counts.
const countedBy = {
  chatgpt: "mentions",
  discord: "sent",
  email: "mailed",
  calendar: "met",
  contacts: "listed",
} as const satisfies Record<string, EvidenceKind>;

export type FoundIn = keyof typeof countedBy;

export function evidenceKindOf(source: FoundIn): EvidenceKind {
  return countedBy[source];
}

export interface FoundPerson {
  source: FoundIn;
  name: string | null; // the pre-filled name, or null when the data offers none
  messages: number; // evidence: Discord, messages the user sent in that conversation; ChatGPT, the user's messages that mention the name; mail, mails sent them; calendar, meetings; address book, 1
  months: MonthCounts; // every month with evidence (not yet bounded)
  cue: string | null; // ChatGPT: the relationship word found ("sister", "coworker", "先生"), else null
  // Discord only: the channel id as the package's folder spells it. Not enumerable, so neither
  // JSON nor a worker's message carries it: it is read and replaced by a keyed pseudonym in the
  // import worker.
  conversation?: string;
}

// The local month of an ISO time, or null where there is no readable time.
export function monthOf(time: string | null): string | null {
  if (time === null) return null;
  const instant = new Date(time);
  return Number.isNaN(instant.getTime()) ? null : monthKey(instant);
}

export function countMonth(months: MonthCounts, month: string | null): void {
  if (month !== null) months[month] = (months[month] ?? 0) + 1;
}
