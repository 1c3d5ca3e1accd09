import { describe, expect, it } from "vitest";
import { mergeImport, type VaultSnapshot } from "../../core/snapshot";
import { newPseudonymKey } from "../../core/pseudonym";
import { restoreVault } from "../../core/vaultView";
import { person, receipt, snapshotOf } from "../../testing/records";
import { peopleLeftWithout } from "../../core/personReferences";
import { cleanName } from "../../core/personName";
import { PeopleLimit, addPerson, confirmSuggestion, joinSuggestion, personNamed, removePerson } from "./personEdits";

const NOW = new Date("2026-12-17T12:00:00Z");

function withSuggestion(): { snapshot: VaultSnapshot; id: string } {
  const key = newPseudonymKey();
  const snapshot = mergeImport(
    snapshotOf(),
    {
      source: receipt("local-chatgpt", "chatgpt"),
      documents: [],
      warnings: [],
      peopleKey: key,
      findings: [{ sourceKind: "chatgpt", key: "k-maya", counts: "mentions", name: "Maya", cue: "sister", evidenceCount: 5, months: { "2026-10": 5 } }],
    },
    NOW,
  );
  return { snapshot, id: restoreVault(snapshot).suggestions[0].id };
}

describe("a name the user types", () => {
  it.each([
    ["  Maya  ", "Maya"],
    ["   ", ""],
    ["Наташа", "Наташа"],
    ["a".repeat(81), "a".repeat(80)],
    // 79 units and an emoji of two: cut before the emoji rather than through it.
    [`${"a".repeat(79)}😀`, "a".repeat(79)],
  ])("%j is kept as %j", (typed, kept) => {
    expect(cleanName(typed)).toBe(kept);
  });

  it("finds a namesake whatever its case", () => {
    expect(personNamed([person("Maya", [])], "  maya ")?.id).toBe("Maya");
    expect(personNamed([person("Maya", [])], "Mayan")).toBeNull();
  });
});

describe("answering a suggestion", () => {
  it("confirms it as a person who keeps its evidence, and takes it off the suggestions", () => {
    const { snapshot, id } = withSuggestion();
    const added = confirmSuggestion(snapshot, id, "Maya", "family", NOW);
    expect(restoreVault(added.snapshot).suggestions).toEqual([]);
    expect(added.snapshot.people).toMatchObject([
      { id: added.id, displayName: "Maya", role: "family", userConfirmed: true, references: [{ sourceKind: "chatgpt", evidenceCount: 5, key: "k-maya", counts: "mentions" }] },
    ]);
    // Answered already: a second answer changes nothing.
    expect(confirmSuggestion(added.snapshot, id, "Maya", "family", NOW).id).toBeNull();
  });

  it("joins it to a person the user has, in place of that person's evidence of the same name", () => {
    const { snapshot, id } = withSuggestion();
    const maya = { ...person("p1", [["chatgpt", "local-chatgpt"]], true), references: [{ sourceKind: "chatgpt", sourceId: "local-chatgpt", label: "", evidenceCount: 1, key: "k-maya" }] };
    const joined = joinSuggestion({ ...snapshot, people: [maya] }, id, "p1", NOW);
    expect(joined.people[0].references).toMatchObject([{ evidenceCount: 5, key: "k-maya" }]);
    expect(restoreVault(joined).suggestions).toEqual([]);
  });

  it("refuses a person past the bound of 1,000 with its sentence", () => {
    const full = snapshotOf({ people: Array.from({ length: 1000 }, (_, i) => person(`p${i}`, [], true)) });
    expect(() => addPerson(full, "Maya", "review", [], NOW)).toThrow(PeopleLimit);
    expect(addPerson(removePerson(full, "p0", NOW), "Maya", "review", [], NOW).snapshot.people).toHaveLength(1000);
  });

  it("names the confirmed people a forget would leave with no evidence", () => {
    const people = [
      person("only-discord", [["discord", "local-discord"]], true),
      person("both", [["discord", "local-discord"], ["chatgpt", "local-chatgpt"]], true),
      person("unconfirmed", [["discord", "local-discord"]], false),
      person("none", [], true),
    ];
    expect(peopleLeftWithout(people, "local-discord", "discord")).toEqual(["only-discord"]);
  });
});
