// What the mail, calendar and address-book door says: while it reads, when it cannot, and what
// each of its receipts keeps.

import { groupedNumber } from "../../../../core/format";
import type { ImportResult } from "../../../../core/snapshot";

export function counted(count: number, one: string, other: string): string {
  return `${groupedNumber(count)} ${count === 1 ? one : other}`;
}

export const mailTexts = {
  notice: "Reading mail, calendars and address books on this computer. Only words you sent and counts stay.",
  reading: "Reading your mail locally…",
  reducing: "Keeping only what you wrote…",
  notReadable: (name: string) =>
    `Lioro cannot read ${name}: it is not a mailbox, a calendar or an address book. Nothing was saved.`,
  tooLargeInZip: (name: string) =>
    `${name} is too large to read inside a zip. Unzip it and choose the mailbox itself. Nothing was saved.`,
  nothingFound: "Lioro found no mail, calendar or address book in that selection.",
  noSentMail: "Lioro found no mail you sent in that selection, so nothing was saved.",
  askOwnAddress: (address: string) => `Is ${address} your address? Lioro would keep only mail sent from it.`,
  whoseMail: "Nothing in that mail says which of it you sent. Lioro asks on the Email & calendar card.",
  skipped: (count: number, what: "message" | "event" | "card") =>
    `${counted(count, what, `${what}s`)} could not be read and ${count === 1 ? "was" : "were"} left out.`,
} as const;

// Written into each receipt when the import runs. The Windows app keeps this card closed, so
// only the desktop's wording exists.
export const mailRetention = {
  email:
    "Only bounded words of mail you sent are kept: no mail you received, quotes, forwards, signatures, subjects, addresses, numbers or links. The original mailbox is never copied. For people you add, only the name you give and monthly counts of mail you sent them are kept.",
  calendar:
    "Only how many events each month holds is kept: no titles, descriptions, places, links or attendees' addresses. For people you add, only the name you give and monthly counts of your meetings with them are kept.",
  contacts:
    "Names from your address book only link people found in your mail or calendar, for people you add. No addresses, numbers or other fields are kept.",
} as const;

export function mailSuccessText(results: readonly ImportResult[]): string {
  const heads = results.map(({ source }) => source.summary);
  return [...heads, ...results.flatMap((result) => result.warnings)].join(" ");
}
