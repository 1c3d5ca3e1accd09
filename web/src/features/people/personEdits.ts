// What the user does to their people: confirm a suggestion as a new person or as one they
// already have, turn one down, add someone by name, rename, change the relationship and remove.
// Each returns a new snapshot from the current one; the app never makes a person on its own say.

import { SNAPSHOT_LIMITS, isoTime, personReferences, type PersonRecord, type PersonReference, type Suggestion, type VaultSnapshot } from "../../core/snapshot";
import { evidenceWords } from "../../core/evidenceKinds";
import { groupOf, storedSuggestions } from "../../core/suggestions";
import { workingRead } from "../../core/workingRead";

export const DEFAULT_ROLE = "review";

export const personTexts = {
  tooMany: "Lioro keeps at most 1,000 people. Remove someone before adding another.",
  added: (name: string) => `${name} is one of your people now. Only counts stay in the vault.`,
  joined: (name: string) => `That evidence now belongs to ${name}.`,
  dismissed: "Lioro will not suggest that one again.",
  renamed: (name: string) => `Saved as ${name}.`,
  roleChanged: "The relationship was saved.",
  removed: (name: string) => `${name} was removed from your people. Your sources stay as they are.`,
} as const;

export class PeopleLimit extends Error {}

export function sameName(a: string, b: string): boolean {
  return a.normalize("NFC").trim().toLocaleLowerCase() === b.normalize("NFC").trim().toLocaleLowerCase();
}

// The stored person of that name, if the user has one.
export function personNamed(people: readonly PersonRecord[], name: string): PersonRecord | null {
  return people.find((person) => typeof person.displayName === "string" && sameName(person.displayName, name)) ?? null;
}

export function suggestionReference(suggestion: Suggestion): PersonReference {
  return {
    sourceKind: suggestion.sourceKind,
    sourceId: suggestion.sourceId,
    label: evidenceWords(suggestion.counts).label,
    evidenceCount: suggestion.evidenceCount,
    months: suggestion.months,
    key: suggestion.key,
    counts: suggestion.counts,
  };
}

function newPerson(name: string, role: string, references: PersonReference[], now: Date): PersonRecord {
  return {
    id: `person-${crypto.randomUUID()}`,
    displayName: name,
    role,
    // The user said who this is: nothing is left to guess.
    confidence: 1,
    userConfirmed: true,
    references,
    workingRead: workingRead(references, now),
  };
}

function withoutSuggestions(snapshot: VaultSnapshot, answered: readonly Suggestion[]): Suggestion[] {
  const ids = new Set(answered.map((suggestion) => suggestion.id));
  return storedSuggestions(snapshot).filter((suggestion) => !ids.has(suggestion.id));
}

function withPerson(snapshot: VaultSnapshot, person: PersonRecord, now: Date): VaultSnapshot {
  if (snapshot.people.length >= SNAPSHOT_LIMITS.people) throw new PeopleLimit(personTexts.tooMany);
  return { ...snapshot, updatedAt: isoTime(now), people: [...snapshot.people, person] };
}

export function addPerson(snapshot: VaultSnapshot, name: string, role: string, references: PersonReference[], now: Date): { snapshot: VaultSnapshot; id: string } {
  const person = newPerson(name, role, references, now);
  return { snapshot: withPerson(snapshot, person, now), id: person.id };
}

// A suggestion is answered with the others of the same person (found under one name in other
// sources): one person, a reference from each. One that is no longer open (its source
// forgotten meanwhile) changes nothing.
export function confirmSuggestion(snapshot: VaultSnapshot, suggestionId: string, name: string, role: string, now: Date): { snapshot: VaultSnapshot; id: string | null } {
  const group = groupOf(snapshot, suggestionId);
  if (group.length === 0) return { snapshot, id: null };
  const person = newPerson(name, role, group.map(suggestionReference), now);
  const added = withPerson(snapshot, person, now);
  return { snapshot: { ...added, suggestions: withoutSuggestions(snapshot, group) }, id: person.id };
}

function changePerson(snapshot: VaultSnapshot, personId: string, now: Date, change: (person: PersonRecord) => PersonRecord): VaultSnapshot {
  return {
    ...snapshot,
    updatedAt: isoTime(now),
    people: snapshot.people.map((person) => (person.id === personId ? change(person) : person)),
  };
}

// "Same as": the suggestion's evidence joins a person the user already has, in place of any
// evidence of the same conversation or name they held.
export function joinSuggestion(snapshot: VaultSnapshot, suggestionId: string, personId: string, now: Date): VaultSnapshot {
  const group = groupOf(snapshot, suggestionId);
  if (group.length === 0) return snapshot;
  const joining = group.map(suggestionReference);
  const replaced = (one: PersonReference) => joining.some((reference) => one.sourceKind === reference.sourceKind && one.key === reference.key);
  const changed = changePerson(snapshot, personId, now, (person) => {
    const references = [...personReferences(person).filter((one) => !replaced(one)), ...joining];
    return { ...person, references, workingRead: workingRead(references, now) };
  });
  return { ...changed, suggestions: withoutSuggestions(snapshot, group) };
}

// A dismissed suggestion keeps only what recognises it again: no name, no counts.
export function dismissSuggestion(snapshot: VaultSnapshot, suggestionId: string, now: Date): VaultSnapshot {
  const ids = new Set(groupOf(snapshot, suggestionId).map((suggestion) => suggestion.id));
  return {
    ...snapshot,
    updatedAt: isoTime(now),
    suggestions: storedSuggestions(snapshot).map((suggestion) =>
      ids.has(suggestion.id) ? { ...suggestion, dismissed: true, name: null, cue: null, evidenceCount: 0, months: {} } : suggestion,
    ),
  };
}

export function renamePerson(snapshot: VaultSnapshot, personId: string, name: string, now: Date): VaultSnapshot {
  return changePerson(snapshot, personId, now, (person) => ({ ...person, displayName: name }));
}

export function changeRole(snapshot: VaultSnapshot, personId: string, role: string, now: Date): VaultSnapshot {
  return changePerson(snapshot, personId, now, (person) => ({ ...person, role }));
}

export function removePerson(snapshot: VaultSnapshot, personId: string, now: Date): VaultSnapshot {
  return { ...snapshot, updatedAt: isoTime(now), people: snapshot.people.filter((person) => person.id !== personId) };
}
