// What the screens see of a stored vault, read once at the moment a snapshot is adopted.
//
// The vault's contract examines only ids, kinds, the privacy flags and document bodies; every
// other member it keeps exactly as stored, of any form. So a stored snapshot is read here,
// field by field, into a typed view: a field of the wrong type reads as empty (or as no
// records), an entry that is not an object is no record. The raw snapshot stays with the page
// store, untouched, so that members this view never looks at are saved back as they were.

import { isEvidenceKind } from "./evidenceKinds";
import { latestMonths } from "./monthCounts";
import { openSuggestions } from "./suggestions";
import type { LocalDocument, PersonRecord, PersonReference, SourceReceipt, Suggestion } from "./snapshot";

export interface VaultView {
  sources: SourceReceipt[];
  documents: LocalDocument[];
  people: PersonRecord[];
  // Only the open ones: a dismissed suggestion is never shown again.
  suggestions: Suggestion[];
}

type Entry = Record<string, unknown>;

function isEntry(value: unknown): value is Entry {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function count(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}

function entries(list: unknown): Entry[] {
  return Array.isArray(list) ? list.filter(isEntry) : [];
}

function restoreSource(entry: Entry): SourceReceipt {
  const privacy = isEntry(entry.privacy) ? entry.privacy : {};
  return {
    id: text(entry.id),
    kind: text(entry.kind),
    title: text(entry.title),
    summary: text(entry.summary),
    state: text(entry.state),
    recordCount: count(entry.recordCount),
    documentCount: count(entry.documentCount),
    connectedAt: text(entry.connectedAt),
    privacy: {
      localOnly: privacy.localOnly === true,
      rawContentRetained: privacy.rawContentRetained === true,
      remotePromptEligible: privacy.remotePromptEligible === true,
      canDisconnectAndForget: privacy.canDisconnectAndForget === true,
      retentionSummary: text(privacy.retentionSummary),
    },
  };
}

function restoreDocument(entry: Entry): LocalDocument {
  return {
    id: text(entry.id),
    sourceId: text(entry.sourceId),
    sourceKind: text(entry.sourceKind),
    title: text(entry.title),
    preview: text(entry.preview),
    body: text(entry.body),
    tags: Array.isArray(entry.tags) ? entry.tags.filter((tag): tag is string => typeof tag === "string") : [],
    updatedAt: typeof entry.updatedAt === "string" ? entry.updatedAt : null,
    localOnly: entry.localOnly === true,
  };
}

function restoreReference(entry: Entry): PersonReference {
  return {
    sourceKind: text(entry.sourceKind),
    sourceId: text(entry.sourceId),
    label: text(entry.label),
    evidenceCount: count(entry.evidenceCount),
    months: latestMonths(entry.months),
    ...(typeof entry.key === "string" ? { key: entry.key } : {}),
    ...(isEvidenceKind(entry.counts) ? { counts: entry.counts } : {}),
  };
}

function restoreSuggestion(suggestion: Suggestion): Suggestion {
  return {
    ...suggestion,
    counts: isEvidenceKind(suggestion.counts) ? suggestion.counts : "mentions",
    name: typeof suggestion.name === "string" ? suggestion.name : null,
    cue: typeof suggestion.cue === "string" ? suggestion.cue : null,
    evidenceCount: count(suggestion.evidenceCount),
    months: latestMonths(suggestion.months),
  };
}

// A person without a text id still needs a key of its own for selection: its place in the
// stored list.
function restorePerson(entry: unknown, index: number): PersonRecord | null {
  if (!isEntry(entry)) return null;
  return {
    id: typeof entry.id === "string" ? entry.id : `#${index}`,
    displayName: text(entry.displayName),
    role: text(entry.role),
    confidence: count(entry.confidence),
    userConfirmed: entry.userConfirmed === true,
    references: entries(entry.references).map(restoreReference),
    workingRead: text(entry.workingRead),
  };
}

export function restoreVault(stored: unknown): VaultView {
  const snapshot = isEntry(stored) ? stored : {};
  const people = Array.isArray(snapshot.people) ? snapshot.people : [];
  return {
    sources: entries(snapshot.sources).map(restoreSource),
    documents: entries(snapshot.documents).map(restoreDocument),
    people: people.flatMap((entry, index) => restorePerson(entry, index) ?? []),
    suggestions: openSuggestions(snapshot).map(restoreSuggestion),
  };
}
