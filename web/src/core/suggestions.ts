// The people an import found, as the vault keeps them until the user answers: a suggestion
// per conversation or name, apart from the people the user confirmed. A newer import of the
// same source replaces its open suggestions, refreshes the evidence of people the user already
// confirmed from it, and never offers again one the user dismissed.

import { isPseudonymKey } from "./pseudonym";
import { latestMonths } from "./monthCounts";
import { personReferences } from "./personReferences";
import type { Finding, PersonRecord, SourceReceipt, Suggestion, VaultSnapshot } from "./snapshot";
import { workingRead } from "./workingRead";

// Open suggestions kept per source, the best-evidenced first; dismissed ones are only keys.
export const SUGGESTION_LIMIT = 200;
export const DISMISSED_LIMIT = 2000;

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// The stored suggestions of a vault, entries of any other shape passed over: they are the
// app's own, and one it cannot read is one it cannot show.
export function storedSuggestions(snapshot: Pick<VaultSnapshot, "suggestions">): Suggestion[] {
  const stored: unknown = snapshot.suggestions;
  if (!Array.isArray(stored)) return [];
  return stored.filter(
    (entry): entry is Suggestion =>
      isObject(entry) &&
      typeof entry.id === "string" &&
      typeof entry.sourceId === "string" &&
      typeof entry.sourceKind === "string" &&
      typeof entry.key === "string" &&
      typeof entry.dismissed === "boolean",
  );
}

export function openSuggestions(snapshot: Pick<VaultSnapshot, "suggestions">): Suggestion[] {
  return storedSuggestions(snapshot).filter((suggestion) => !suggestion.dismissed);
}

const sameKey = (kind: string, key: string) => (candidate: { sourceKind?: unknown; key?: unknown }) =>
  candidate.sourceKind === kind && candidate.key === key;

export function suggestionId(kind: string, key: string): string {
  return `suggestion-${kind}-${key.slice(0, 16)}`;
}

// The vault's pseudonym key: the stored one, else the one the import was keyed with.
function keyFor(snapshot: VaultSnapshot, used: string | undefined): string | undefined {
  return isPseudonymKey(snapshot.peopleKey) ? snapshot.peopleKey : used;
}

export function mergeFindings(
  snapshot: VaultSnapshot,
  source: SourceReceipt,
  findings: readonly Finding[],
  usedKey: string | undefined,
  now: Date,
): Pick<VaultSnapshot, "people" | "suggestions" | "peopleKey"> {
  const stored = storedSuggestions(snapshot);
  const dismissed = stored.filter((suggestion) => suggestion.dismissed);
  const others = stored.filter((suggestion) => !suggestion.dismissed && suggestion.sourceId !== source.id && suggestion.sourceKind !== source.kind);
  // Pseudonyms made under another key than the vault's could never be recognised again.
  const peopleKey = keyFor(snapshot, usedKey);
  const usable = peopleKey !== undefined && peopleKey === usedKey ? findings : [];

  let people = snapshot.people;
  const fresh: Suggestion[] = [];
  for (const finding of usable) {
    const matches = sameKey(finding.sourceKind, finding.key);
    const months = latestMonths(finding.months);
    const owner = people.findIndex((person) => isObject(person) && personReferences(person).some(matches));
    if (owner >= 0) {
      const person = people[owner];
      const references = personReferences(person).map((reference) =>
        matches(reference) ? { ...reference, sourceId: source.id, evidenceCount: finding.evidenceCount, months } : reference,
      );
      const refreshed: PersonRecord = { ...person, references, workingRead: workingRead(references, now) };
      people = people.map((one, at) => (at === owner ? refreshed : one));
      continue;
    }
    if (dismissed.some(matches)) continue;
    fresh.push({
      id: suggestionId(finding.sourceKind, finding.key),
      sourceId: source.id,
      sourceKind: finding.sourceKind,
      key: finding.key,
      counts: finding.counts,
      dismissed: false,
      name: finding.name,
      cue: finding.cue,
      evidenceCount: finding.evidenceCount,
      months,
    });
  }
  fresh.sort((a, b) => b.evidenceCount - a.evidenceCount);
  return {
    people,
    suggestions: [...others, ...fresh.slice(0, SUGGESTION_LIMIT), ...dismissed.slice(-DISMISSED_LIMIT)],
    ...(peopleKey === undefined ? {} : { peopleKey }),
  };
}

// Forgetting a source forgets what it suggested, answered or not.
export function suggestionsWithout(snapshot: VaultSnapshot, sourceId: string, kinds: ReadonlySet<unknown>): Suggestion[] {
  return storedSuggestions(snapshot).filter((suggestion) => suggestion.sourceId !== sourceId && !kinds.has(suggestion.sourceKind));
}

// One person found in several sources under one name (the mail they were sent, the meetings
// they came to, a card of the address book) is offered once, with the evidence of each; an
// address-book card alone only links, and is not offered. The best-evidenced come first.
export function suggestionGroups(open: readonly Suggestion[]): Suggestion[][] {
  const byKey = new Map<string, Suggestion[]>();
  for (const suggestion of open) {
    const group = byKey.get(suggestion.key) ?? [];
    group.push(suggestion);
    byKey.set(suggestion.key, group);
  }
  const weight = (group: readonly Suggestion[]) => group.reduce((sum, one) => sum + (one.counts === "listed" ? 0 : one.evidenceCount), 0);
  return [...byKey.values()]
    .filter((group) => group.some((one) => one.counts !== "listed"))
    .map((group) => [...group].sort((a, b) => Number(a.counts === "listed") - Number(b.counts === "listed") || b.evidenceCount - a.evidenceCount))
    .sort((a, b) => weight(b) - weight(a));
}

// The open suggestions answered together with this one: those of the same person.
export function groupOf(snapshot: Pick<VaultSnapshot, "suggestions">, id: string): Suggestion[] {
  const open = openSuggestions(snapshot);
  const chosen = open.find((suggestion) => suggestion.id === id);
  return chosen ? open.filter((suggestion) => suggestion.key === chosen.key) : [];
}
