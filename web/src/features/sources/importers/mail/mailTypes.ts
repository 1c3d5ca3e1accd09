// What the readers of mail, calendars and address books hand to the door that runs them. The
// addresses in here tell people apart while the import runs; none of them leaves the worker.

import type { MonthCounts } from "../../../../core/snapshot";

// A picked file and where it sat: its path inside a picked folder or zip, else its name.
export interface PickedFile {
  file: Blob;
  path: string;
}

// Someone the user wrote to or met, as one address: the name shown for them and when.
export interface Correspondent {
  address: string; // lower-cased; used only to tell people apart during the import
  name: string; // the display name most often given with that address
  count: number; // mails sent to them, or meetings with them
  months: MonthCounts;
}

export interface SentMessage {
  time: string; // ISO time the message was sent
  text: string; // the user's own words, cleaned and bounded
}

export interface MailReading {
  sent: SentMessage[]; // the latest kept messages, newest first
  sentCount: number; // every sent message counted, kept or not
  sentMonths: MonthCounts; // every sent message, by local month
  recipients: Correspondent[];
  ownAddresses: string[]; // the addresses the user's sent mail came from
  // The address most messages came from, offered to the user when nothing told which mail is
  // theirs; never assumed.
  likelyOwnAddress: string | null;
  messages: number; // every message read, sent or not
  skipped: number; // messages that could not be read
}

export interface CalendarReading {
  months: MonthCounts; // events per local month, the latest 36 months up to now
  events: number; // occurrences counted
  attendees: Correspondent[];
  skipped: number; // events or lines that could not be read
}

export interface ContactCard {
  names: string[]; // the card's full name first, then other spellings it gives
  addresses: string[]; // lower-cased; used only to tell people apart during the import
}

export interface ContactsReading {
  cards: ContactCard[];
  skipped: number;
}
