// The people of one mail import, told apart by their addresses and then given by name only: a
// recipient of the user's mail, an attendee of their meetings and a card of their address book
// with one address in common are one person, under the name the address book gives, else the
// name most often written. The address book adds only people found in the mail or calendar.

import { nameKeyText } from "../../../../core/pseudonym";
import type { FoundPerson, MonthCounts } from "../../../../core/peopleFinder/foundPeople";
import type { ContactCard, Correspondent } from "./mailTypes";

export interface MailPeople {
  email: FoundPerson[];
  calendar: FoundPerson[];
  contacts: FoundPerson[];
}

function addMonths(into: MonthCounts, from: MonthCounts): void {
  for (const [month, count] of Object.entries(from)) into[month] = (into[month] ?? 0) + count;
}

// One found person per name: two addresses of one person (work and home) under the name their
// card gives count together.
function byName(source: FoundPerson["source"], correspondents: readonly Correspondent[], nameOf: (one: Correspondent) => string): FoundPerson[] {
  const people = new Map<string, FoundPerson>();
  for (const one of correspondents) {
    const name = nameOf(one);
    const key = nameKeyText(name);
    const person = people.get(key) ?? { source, name, messages: 0, months: {}, cue: null };
    person.messages += one.count;
    addMonths(person.months, one.months);
    people.set(key, person);
  }
  return [...people.values()];
}

export function linkPeople(
  recipients: readonly Correspondent[],
  attendees: readonly Correspondent[],
  cards: readonly ContactCard[],
): MailPeople {
  const named = new Map<string, string>();
  for (const card of cards) {
    for (const address of card.addresses) if (card.names.length > 0 && !named.has(address)) named.set(address, card.names[0]);
  }
  // An attendee the user also writes to is called what their mail calls them.
  for (const one of recipients) if (!named.has(one.address)) named.set(one.address, one.name);
  const nameOf = (one: Correspondent) => named.get(one.address) ?? one.name;

  const email = byName("email", recipients, nameOf);
  const calendar = byName("calendar", attendees, nameOf);

  const seenAddresses = new Set([...recipients, ...attendees].map((one) => one.address));
  const seenNames = new Set([...email, ...calendar].map((person) => nameKeyText(person.name ?? "")));
  const listed = new Map<string, FoundPerson>();
  for (const card of cards) {
    const linkedBy = card.addresses.find((address) => seenAddresses.has(address));
    const name = linkedBy !== undefined ? named.get(linkedBy) : card.names.find((one) => seenNames.has(nameKeyText(one)));
    if (name === undefined) continue;
    listed.set(nameKeyText(name), { source: "contacts", name, messages: 1, months: {}, cue: null });
  }
  return { email, calendar, contacts: [...listed.values()] };
}
