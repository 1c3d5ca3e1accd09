import type { PersonRecord, PersonReference } from "./snapshot";

// A stored person whose references are missing or malformed is read as having none: it then
// survives a forget only when the user confirmed it, the same as any other unreferenced person.
// The vault accepts person entries of any form, so even a null entry must not stop a forget.
export function personReferences(person: PersonRecord): PersonReference[] {
  const value: unknown = person;
  return typeof value === "object" && value !== null && Array.isArray(person.references) ? person.references : [];
}

// The confirmed people who keep no evidence once that source is forgotten, by name.
export function peopleLeftWithout(people: readonly PersonRecord[], sourceId: string, sourceKind: string): string[] {
  return people
    .filter((person) => {
      const references = personReferences(person);
      return person.userConfirmed === true && references.length > 0 && references.every((ref) => ref.sourceId === sourceId || ref.sourceKind === sourceKind);
    })
    .map((person) => person.displayName);
}
