// The vault snapshot: the one document the page keeps, changes as a whole and hands to the
// back end. Every operation returns a new snapshot; nothing is changed in place, so a failed
// save can simply keep the old object.

import type { FoundPerson } from "./peopleFinder/foundPeople";
import { mergeFindings, suggestionsWithout } from "./suggestions";
import { workingRead } from "./workingRead";
import { personReferences } from "./personReferences";
import type { EvidenceKind } from "./evidenceKinds";

export type { EvidenceKind };

export interface PrivacyReceipt {
  localOnly: boolean;
  rawContentRetained: boolean;
  remotePromptEligible: boolean;
  canDisconnectAndForget: boolean;
  retentionSummary: string;
}

// Every source the page imports stays on this PC, out of every remote prompt, and can be
// forgotten; sources differ only in whether raw text is kept and how its keeping is told.
export function localPrivacy(rawContentRetained: boolean, retentionSummary: string): PrivacyReceipt {
  return {
    localOnly: true,
    rawContentRetained,
    remotePromptEligible: false,
    canDisconnectAndForget: true,
    retentionSummary,
  };
}

export interface SourceReceipt {
  id: string;
  kind: string;
  title: string;
  summary: string;
  state: string;
  recordCount: number;
  documentCount: number;
  connectedAt: string;
  privacy: PrivacyReceipt;
}

export interface LocalDocument {
  id: string;
  sourceId: string;
  sourceKind: string;
  title: string;
  preview: string;
  body: string;
  tags: string[];
  updatedAt: string | null;
  localOnly: boolean;
}

// "YYYY-MM" in the computer's own time zone → how many pieces of evidence that month holds.
export type MonthCounts = Record<string, number>;

export interface PersonReference {
  sourceKind: string;
  sourceId: string;
  label: string;
  evidenceCount: number;
  // The latest months of that evidence, where it was counted by month.
  months?: MonthCounts;
  // The keyed pseudonym of the conversation or name the evidence was found under, so a newer
  // import of the same source refreshes it without asking again.
  key?: string;
  // What a piece of evidence is: a message the user sent to the person, one of the user's own
  // messages that mentions them, a mail sent them, a meeting, a card of the address book.
  counts?: EvidenceKind;
}


export interface PersonRecord {
  id: string;
  displayName: string;
  role: string;
  confidence: number;
  userConfirmed: boolean;
  references: PersonReference[];
  workingRead: string;
}

// A person the app found in an import and the user has not answered yet; a dismissed one keeps
// only its source and key, so that it is never offered again.
export interface Suggestion {
  id: string;
  sourceId: string;
  sourceKind: string;
  key: string;
  counts: EvidenceKind;
  dismissed: boolean;
  name: string | null;
  cue: string | null;
  evidenceCount: number;
  months: MonthCounts;
}

// What an import found of one person, under a keyed pseudonym rather than what it was found as.
export interface Finding {
  sourceKind: string;
  key: string;
  counts: EvidenceKind;
  name: string | null;
  cue: string | null;
  evidenceCount: number;
  months: MonthCounts;
}

export interface VaultSnapshot {
  schemaVersion: number;
  updatedAt: string;
  sources: SourceReceipt[];
  documents: LocalDocument[];
  people: PersonRecord[];
  // Members older vaults do not have: the people found and not yet answered, and the key of
  // the pseudonyms that recognise them again.
  suggestions?: Suggestion[];
  peopleKey?: string;
}

export interface ImportResult {
  source: SourceReceipt;
  documents: LocalDocument[];
  warnings: string[];
  // The people the import's finder suggests, before they are keyed; never stored as they stand.
  found?: FoundPerson[];
  // The people the import found, under pseudonyms of `peopleKey`.
  findings?: Finding[];
  peopleKey?: string;
}

export const SNAPSHOT_LIMITS = {
  sources: 32,
  documents: 5000,
  people: 1000,
  bodyUnits: 4000,
  // Checked by the vault, not here: what an importer keeps fits both.
  bodyBytes: 4000,
} as const;

export function isoTime(now: Date): string {
  return now.toISOString();
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function createEmptySnapshot(now: Date): VaultSnapshot {
  return { schemaVersion: 1, updatedAt: isoTime(now), sources: [], documents: [], people: [] };
}

export function mergeImport(snapshot: VaultSnapshot, result: ImportResult, now: Date): VaultSnapshot {
  const id = result.source.id;
  return {
    ...snapshot,
    updatedAt: isoTime(now),
    sources: [...snapshot.sources.filter((source) => source.id !== id), result.source],
    documents: [...snapshot.documents.filter((doc) => doc.sourceId !== id), ...result.documents],
    ...(result.findings ? mergeFindings(snapshot, result.source, result.findings, result.peopleKey, now) : {}),
  };
}

export { personReferences } from "./personReferences";

// A malformed reference names no source, so it points at nothing that a forget removes.
function pointsAway(ref: unknown, sourceId: string, kinds: ReadonlySet<unknown>): boolean {
  return !isObject(ref) || (ref.sourceId !== sourceId && !kinds.has(ref.sourceKind));
}

export function forgetSource(snapshot: VaultSnapshot, sourceId: string, now: Date): VaultSnapshot {
  // Forgetting a source also forgets every reference of its kind, so a person cannot keep
  // evidence that came from the same kind of data under another source id.
  const forgottenKinds = new Set(
    snapshot.sources.filter((source) => source.id === sourceId).map((source) => source.kind),
  );
  // A person who loses evidence gets a working read of what is left; one who loses none keeps
  // the record exactly as stored, whatever its shape.
  const people = snapshot.people
    .map((person) => {
      const kept = personReferences(person).filter((ref) => pointsAway(ref, sourceId, forgottenKinds));
      if (kept.length === personReferences(person).length) return { ...person, references: kept };
      return { ...person, references: kept, workingRead: workingRead(kept, now) };
    })
    .filter((person) => person.references.length > 0 || person.userConfirmed === true);
  return {
    ...snapshot,
    updatedAt: isoTime(now),
    sources: snapshot.sources.filter((source) => source.id !== sourceId),
    documents: snapshot.documents.filter((doc) => doc.sourceId !== sourceId),
    people,
    ...(snapshot.suggestions === undefined ? {} : { suggestions: suggestionsWithout(snapshot, sourceId, forgottenKinds) }),
  };
}

function isValidSource(value: unknown): boolean {
  if (!isObject(value)) return false;
  const privacy = value.privacy;
  return (
    typeof value.id === "string" &&
    typeof value.kind === "string" &&
    isObject(privacy) &&
    privacy.localOnly === true &&
    privacy.remotePromptEligible === false &&
    privacy.canDisconnectAndForget === true
  );
}

function isValidDocument(value: unknown): boolean {
  return (
    isObject(value) &&
    typeof value.id === "string" &&
    typeof value.sourceId === "string" &&
    value.localOnly === true &&
    typeof value.body === "string" &&
    value.body.length <= SNAPSHOT_LIMITS.bodyUnits
  );
}

export function isSnapshotValid(value: unknown): value is VaultSnapshot {
  if (!isObject(value)) return false;
  const { schemaVersion, updatedAt, sources, documents, people } = value;
  return (
    schemaVersion === 1 &&
    typeof updatedAt === "string" &&
    Array.isArray(sources) &&
    sources.length <= SNAPSHOT_LIMITS.sources &&
    Array.isArray(documents) &&
    documents.length <= SNAPSHOT_LIMITS.documents &&
    Array.isArray(people) &&
    people.length <= SNAPSHOT_LIMITS.people &&
    sources.every(isValidSource) &&
    documents.every(isValidDocument)
  );
}

const SOURCE_KIND_LABELS: Readonly<Record<string, string>> = {
  chatgpt: "Private ChatGPT",
  discord: "Discord",
  browser_rhythm: "Web rhythm",
  photos: "Photos",
  email: "Email",
  calendar: "Calendar",
  contacts: "Contacts",
  activity: "App rhythm",
  lioro_history: "Lioro history",
};

const ROLE_LABELS: Readonly<Record<string, string>> = {
  friend: "Friend",
  coworker: "Coworker",
  family: "Family",
  romantic_current: "Romantic · current",
  romantic_past: "Romantic · past",
  review: "Needs your review",
};

// Own-property lookups only, so a stored kind such as "constructor" or "toString" gets the
// empty label rather than a function from the prototype.
function label(table: Readonly<Record<string, string>>, key: unknown): string {
  return typeof key === "string" && Object.hasOwn(table, key) ? table[key] : "";
}

export function sourceKindLabel(kind: unknown): string {
  return label(SOURCE_KIND_LABELS, kind);
}

export function roleLabel(role: unknown): string {
  return label(ROLE_LABELS, role);
}

// The relationships a user can choose, in the table's order.
export const roleChoices: ReadonlyArray<{ role: string; label: string }> = Object.entries(ROLE_LABELS).map(([role, label]) => ({ role, label }));
