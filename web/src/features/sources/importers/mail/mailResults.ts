// The receipts and documents of a mail import: the mail the user sent as their own words and as
// counts per month, their calendar as counts per month, and their address book as a receipt
// with no documents, whose only use is to link the people found in the other two.

import { latestMonths } from "../../../../core/monthCounts";
import type { FoundPerson } from "../../../../core/peopleFinder/foundPeople";
import { localPrivacy, type ImportResult, type LocalDocument, type SourceReceipt } from "../../../../core/snapshot";
import { stableId } from "../conversationExport";
import { counted, mailRetention, mailTexts } from "./mailTexts";
import type { CalendarReading, ContactsReading, MailReading } from "./mailTypes";

export const EMAIL_SOURCE_ID = "local-email";
export const CALENDAR_SOURCE_ID = "local-calendar";
export const CONTACTS_SOURCE_ID = "local-contacts";

const PREVIEW_UNITS = 160;

function receipt(
  id: string,
  kind: string,
  title: string,
  summary: string,
  records: number,
  documents: number,
  now: Date,
  rawContentRetained: boolean,
  retention: string,
): SourceReceipt {
  return {
    id,
    kind,
    title,
    summary,
    state: "connected",
    recordCount: records,
    documentCount: documents,
    connectedAt: now.toISOString(),
    privacy: localPrivacy(rawContentRetained, retention),
  };
}

// A month document per month of the latest three years: "Month: 2026-03\n<what>: 12".
function monthDocuments(sourceId: string, kind: string, title: string, what: string, months: Record<string, number>): LocalDocument[] {
  return Object.entries(latestMonths(months)).map(([month, count]) => ({
    id: `${kind}-${month}`,
    sourceId,
    sourceKind: kind,
    title: `${title} · ${month}`,
    preview: `${what}: ${count}.`,
    body: `Month: ${month}\n${what}: ${count}`,
    tags: ["local", kind, "month-rhythm"],
    updatedAt: null,
    localOnly: true,
  }));
}

function localDay(time: string): string {
  const day = new Date(time);
  const pad = (value: number) => String(value).padStart(2, "0");
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}

export function emailResult(reading: MailReading, found: FoundPerson[], now: Date): ImportResult {
  const words: LocalDocument[] = reading.sent.map((message, at) => ({
    id: stableId("email", [message.time, at, message.text]),
    sourceId: EMAIL_SOURCE_ID,
    sourceKind: "email",
    title: `Mail you sent · ${localDay(message.time)}`,
    preview: message.text.slice(0, PREVIEW_UNITS),
    body: message.text,
    tags: ["local", "email", "sent"],
    updatedAt: message.time,
    localOnly: true,
  }));
  const months = monthDocuments(EMAIL_SOURCE_ID, "email", "Mail rhythm", "Mails sent", reading.sentMonths);
  const documents = [...words, ...months];
  const summary = `${counted(reading.sentCount, "mail you sent was", "mails you sent were")} read: ${counted(words.length, "kept as your own words", "kept as your own words")}, and counts of ${counted(months.length, "month", "months")}.`;
  return {
    source: receipt(EMAIL_SOURCE_ID, "email", "Email", summary, reading.sentCount, documents.length, now, true, mailRetention.email),
    documents,
    warnings: reading.skipped > 0 ? [mailTexts.skipped(reading.skipped, "message")] : [],
    found,
  };
}

export function calendarResult(reading: CalendarReading, found: FoundPerson[], now: Date): ImportResult {
  const documents = monthDocuments(CALENDAR_SOURCE_ID, "calendar", "Calendar rhythm", "Events", reading.months);
  const summary = `${counted(reading.events, "event", "events")} of the latest three years counted in ${counted(documents.length, "month", "months")}.`;
  return {
    source: receipt(CALENDAR_SOURCE_ID, "calendar", "Calendar", summary, reading.events, documents.length, now, false, mailRetention.calendar),
    documents,
    warnings: reading.skipped > 0 ? [mailTexts.skipped(reading.skipped, "event")] : [],
    found,
  };
}

export function contactsResult(reading: ContactsReading, found: FoundPerson[], now: Date): ImportResult {
  const summary = `${counted(reading.cards.length, "address card", "address cards")} read; ${counted(found.length, "person", "people")} of them also in your mail or calendar.`;
  return {
    source: receipt(CONTACTS_SOURCE_ID, "contacts", "Contacts", summary, reading.cards.length, 0, now, false, mailRetention.contacts),
    documents: [],
    warnings: reading.skipped > 0 ? [mailTexts.skipped(reading.skipped, "card")] : [],
    found,
  };
}
