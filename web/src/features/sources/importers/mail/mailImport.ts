// The mail card's door: the user's sent mail, calendars and address books, chosen in any mix,
// read in the import worker. Mail is streamed a slice at a time and only the user's own words
// and counts come back; calendars give counts; the address book only links people.

import type { TextPlatform } from "../../../../core/platformTexts";
import type { ImportResult } from "../../../../core/snapshot";
import type { ExportProgress } from "../exportImport";
import type { ImportChoices, ImportOutcome } from "../workerProtocol";
import { readCalendars } from "./calendarReading";
import { readContacts } from "./contactCards";
import { linkPeople } from "./mailPeople";
import { sortPicks } from "./mailPicks";
import { calendarResult, contactsResult, emailResult } from "./mailResults";
import { mailTexts } from "./mailTexts";
import type { ContactsReading, MailReading, PickedFile } from "./mailTypes";
import { readMailboxes } from "./sentMail";

async function readAddressBooks(books: readonly PickedFile[]): Promise<ContactsReading> {
  const all: ContactsReading = { cards: [], skipped: 0 };
  for (const { file } of books) {
    const reading = readContacts(new Uint8Array(await file.arrayBuffer()));
    all.cards.push(...reading.cards);
    all.skipped += reading.skipped;
  }
  return all;
}

export async function importMailFiles(
  files: readonly File[],
  now: Date,
  onProgress: (progress: ExportProgress) => void,
  _platform: TextPlatform,
  choices: ImportChoices,
  signal?: AbortSignal,
): Promise<ImportOutcome> {
  const picks = await sortPicks(files);
  if (picks.mail.length + picks.calendars.length + picks.contacts.length === 0) throw new Error(mailTexts.nothingFound);

  let mail: MailReading | null = null;
  if (picks.mail.length > 0) {
    mail = await readMailboxes(picks.mail, {
      ownAddresses: choices.ownAddresses ?? [],
      now,
      onProgress: (fraction) => onProgress({ phase: "reading", fraction }),
      signal,
    });
    // Which mail is the user's is theirs to say: the address most mail came from is asked about,
    // never taken for theirs.
    if (mail.sentCount === 0 && mail.likelyOwnAddress !== null && choices.ownAddresses === undefined) {
      return { results: [], likelyOwnAddress: mail.likelyOwnAddress };
    }
  }
  onProgress({ phase: "reducing" });

  const ownAddresses = [...(mail?.ownAddresses ?? []), ...(choices.ownAddresses ?? [])];
  const calendar =
    picks.calendars.length > 0
      ? readCalendars(
          await Promise.all(picks.calendars.map(async ({ file, path }) => ({ path, text: await file.text() }))),
          { now, ownAddresses },
        )
      : null;
  const contacts = picks.contacts.length > 0 ? await readAddressBooks(picks.contacts) : null;

  const people = linkPeople(mail?.recipients ?? [], calendar?.attendees ?? [], contacts?.cards ?? []);
  const results: ImportResult[] = [];
  if (mail !== null && mail.sentCount > 0) results.push(emailResult(mail, people.email, now));
  if (calendar !== null) results.push(calendarResult(calendar, people.calendar, now));
  if (contacts !== null) results.push(contactsResult(contacts, people.contacts, now));
  if (results.length === 0) throw new Error(mailTexts.noSentMail);
  return { results };
}
