// Reads the month counts of a rhythm source back out of its stored documents, for its card's
// picture. Only what the importers wrote is read: a body in any other form counts for nothing,
// since the vault keeps whatever a snapshot once held.

import { calendarMonths, type MonthCount } from "../../core/monthCounts";
import type { LocalDocument, SourceReceipt } from "../../core/snapshot";

export type { MonthCount };



const MONTH_KEY = "(-?\\d{4,6})-(0[1-9]|1[0-2])";
const PHOTO_BODY = new RegExp(`^Month: ${MONTH_KEY}\\nSelected image count: (\\d{1,15})$`);
const WEB_LINE = new RegExp(`^${MONTH_KEY}: (\\d{1,15}) visits?$`);
const MAIL_BODY = new RegExp(`^Month: ${MONTH_KEY}\\nMails sent: (\\d{1,15})$`);
const CALENDAR_BODY = new RegExp(`^Month: ${MONTH_KEY}\\nEvents: (\\d{1,15})$`);

type Counts = Map<number, number>;

function add(counts: Counts, year: string, month: string, count: string) {
  const order = Number(year) * 12 + Number(month) - 1;
  counts.set(order, (counts.get(order) ?? 0) + Number(count));
}

// A month's document of photos, mail or events: the month, then its one count.
const monthBody = (pattern: RegExp) => (body: string, counts: Counts) => {
  const found = pattern.exec(body);
  if (found) add(counts, found[1], found[2], found[3]);
};

// A domain's body names it on the first line and gives one month a line after that.
function readWebBody(body: string, counts: Counts) {
  const [head, ...lines] = body.split("\n");
  if (!head.startsWith("Domain: ")) return;
  for (const line of lines) {
    const found = WEB_LINE.exec(line);
    if (found) add(counts, found[1], found[2], found[3]);
  }
}

const readers: Readonly<Record<string, (body: string, counts: Counts) => void>> = {
  photos: monthBody(PHOTO_BODY),
  browser_rhythm: readWebBody,
  email: monthBody(MAIL_BODY),
  calendar: monthBody(CALENDAR_BODY),
};

// A rhythm is read along the calendar: a month without any counts as zero, so a quiet spell
// shows as one. The picture ends at the latest month stored that is not after `now`'s month (a
// vault written before the importers left out the future may still hold such a month) and
// reaches back at most three years; empty when the source has no rhythm or nothing of it could
// be read.
export function rhythmMonths(
  documents: readonly LocalDocument[],
  source: Pick<SourceReceipt, "id" | "kind">,
  now: Date,
): MonthCount[] {
  const read = Object.hasOwn(readers, source.kind) ? readers[source.kind] : undefined;
  if (!read) return [];
  const counts: Counts = new Map();
  for (const document of documents) {
    if (document.sourceId === source.id && document.sourceKind === source.kind) read(document.body, counts);
  }
  return calendarMonths(counts, now);
}
