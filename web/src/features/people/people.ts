// Who the Connections screen shows, and how a person's name and confidence are written there.

import { calendarMonths, readMonths, type MonthCount } from "../../core/monthCounts";
import { personReferences, type PersonRecord } from "../../core/snapshot";

// Synthetic people for the first tour: never stored, never confirmed.
export const samplePeople: readonly PersonRecord[] = [
  {
    id: "synthetic-maya",
    displayName: "Maya",
    role: "friend",
    confidence: 0.82,
    userConfirmed: false,
    references: [
      { sourceKind: "chatgpt", sourceId: "demo-chatgpt", label: "Plans and stories", evidenceCount: 7 },
      { sourceKind: "discord", sourceId: "demo-discord", label: "Shared creative space", evidenceCount: 18 },
      { sourceKind: "photos", sourceId: "demo-photos", label: "Recurring photo rhythm", evidenceCount: 9 },
    ],
    workingRead:
      "You seem to care for this friendship through thoughtful plans and playful check-ins. Lioro would keep this tentative until you confirm the person and relationship.",
  },
  {
    id: "synthetic-theo",
    displayName: "Theo",
    role: "coworker",
    confidence: 0.74,
    userConfirmed: false,
    references: [
      { sourceKind: "discord", sourceId: "demo-discord", label: "Project collaboration", evidenceCount: 22 },
      { sourceKind: "calendar", sourceId: "demo-calendar", label: "Working-session rhythm", evidenceCount: 5 },
    ],
    workingRead:
      "This connection looks collaboration-heavy, with a rhythm of building and reviewing together. The role is a working hypothesis, not a verdict.",
  },
  {
    id: "synthetic-jules",
    displayName: "Jules",
    role: "family",
    confidence: 0.67,
    userConfirmed: false,
    references: [
      { sourceKind: "chatgpt", sourceId: "demo-chatgpt", label: "Family plans mentioned", evidenceCount: 4 },
      { sourceKind: "photos", sourceId: "demo-photos", label: "Long-running photo rhythm", evidenceCount: 14 },
    ],
    workingRead:
      "The available signals suggest durable family continuity and recurring shared moments. Lioro would ask you before making this identity link durable.",
  },
];

export interface ShownPeople {
  people: readonly PersonRecord[];
  synthetic: boolean;
}

// The people shown are the restored ones (already read field by field at the vault's edge).
export function shownPeople(stored: readonly PersonRecord[], sampleView: boolean): ShownPeople {
  if (sampleView && stored.length === 0) return { people: samplePeople, synthetic: true };
  return { people: stored, synthetic: false };
}

export function selectedPerson(
  people: readonly PersonRecord[],
  selectedId: string | null,
): PersonRecord | null {
  return people.find((person) => person.id === selectedId) ?? people[0] ?? null;
}

// Case-insensitive match on the shown name; a blank query keeps everyone.
export function filterPeople(people: readonly PersonRecord[], query: string): readonly PersonRecord[] {
  const needle = query.trim().toLocaleLowerCase();
  if (needle === "") return people;
  return people.filter((person) => person.displayName.toLocaleLowerCase().includes(needle));
}

// The first character of each of the first two words. A character, not a UTF-16 unit: a name
// that opens with an emoji or another astral character must not be cut into half a pair.
export function initials(displayName: string): string {
  return displayName
    .split(/\s+/)
    .filter((piece) => piece !== "")
    .slice(0, 2)
    .map((piece) => Array.from(piece)[0].toUpperCase())
    .join("");
}

// Whole percent, halves upward. 0.145 × 100 is 14.499999999999998 in binary floating point,
// so the product is first brought back to the decimal it stands for.
export function confidencePercent(confidence: number): number {
  const percent = Number((confidence * 100).toPrecision(12));
  return Math.floor(percent + 0.5);
}

export function confidenceText(confidence: number): string {
  return `${confidencePercent(confidence)}% identity confidence`;
}

export function evidenceTotal(person: PersonRecord): number {
  return personReferences(person).reduce((sum, ref) => sum + (Number(ref.evidenceCount) || 0), 0);
}

// A person's or a suggestion's evidence as the months of a chart: every reference's months
// added up, ending at the present month at the latest.
export function evidenceMonths(monthCounts: readonly unknown[], now: Date): MonthCount[] {
  const counts = new Map<number, number>();
  for (const months of monthCounts) {
    for (const { order, count } of readMonths(months)) counts.set(order, (counts.get(order) ?? 0) + count);
  }
  return calendarMonths(counts, now);
}

