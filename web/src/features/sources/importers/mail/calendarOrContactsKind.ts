// Tells a calendar (.ics) from an address book (.vcf) by how the text begins, whatever the
// file is called.

const OPENING = /^\uFEFF?\s*BEGIN:(VCALENDAR|VCARD)[ \t]*(?:\r|\n|$)/i;

export function calendarOrContactsKindOf(headText: string): "calendar" | "contacts" | null {
  const kind = OPENING.exec(headText)?.[1].toUpperCase();
  return kind === "VCALENDAR" ? "calendar" : kind === "VCARD" ? "contacts" : null;
}
