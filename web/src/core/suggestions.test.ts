import { describe, expect, it } from "vitest";
import { forgetSource, mergeImport, type Finding, type ImportResult, type VaultSnapshot } from "./snapshot";
import { newPseudonymKey } from "./pseudonym";
import { confirmSuggestion, dismissSuggestion } from "../features/people/personEdits";
import { receipt, snapshotOf } from "../testing/records";
import { restoreVault } from "./vaultView";
import { suggestionGroups } from "./suggestions";

const NOW = new Date("2026-12-17T12:00:00Z");
const KEY = newPseudonymKey();

const finding = (key: string, extra: Partial<Finding> = {}): Finding => ({
  sourceKind: "discord",
  key,
  counts: "sent",
  name: null,
  cue: null,
  evidenceCount: 10,
  months: { "2026-11": 4, "2026-12": 6 },
  ...extra,
});

const discordImport = (findings: Finding[], peopleKey = KEY): ImportResult => ({
  source: receipt("local-discord", "discord"),
  documents: [],
  warnings: [],
  findings,
  peopleKey,
});

const open = (snapshot: VaultSnapshot) => restoreVault(snapshot).suggestions.map((suggestion) => suggestion.key);

describe("suggestions from an import", () => {
  it("are offered, replaced by a newer import, and never offered again once dismissed", () => {
    let snapshot = mergeImport(snapshotOf(), discordImport([finding("a"), finding("b", { evidenceCount: 30 })]), NOW);
    expect(open(snapshot)).toEqual(["b", "a"]);
    expect(snapshot.peopleKey).toBe(KEY);

    const dismissed = restoreVault(snapshot).suggestions.find((suggestion) => suggestion.key === "a")!;
    snapshot = dismissSuggestion(snapshot, dismissed.id, NOW);
    // What recognises it stays; its name and counts do not.
    expect(snapshot.suggestions?.find((suggestion) => suggestion.key === "a")).toMatchObject({ dismissed: true, name: null, evidenceCount: 0, months: {} });

    snapshot = mergeImport(snapshot, discordImport([finding("a"), finding("c")]), NOW);
    expect(open(snapshot)).toEqual(["c"]);
  });

  it("refresh a confirmed person's counts from a newer package of the same conversation without asking", () => {
    let snapshot = mergeImport(snapshotOf(), discordImport([finding("a")]), NOW);
    const [suggestion] = restoreVault(snapshot).suggestions;
    snapshot = confirmSuggestion(snapshot, suggestion.id, "Maya", "friend", NOW).snapshot;
    expect(open(snapshot)).toEqual([]);

    const months = Object.fromEntries(Array.from({ length: 40 }, (_, i) => [`20${23 + Math.floor(i / 12)}-${String((i % 12) + 1).padStart(2, "0")}`, 1]));
    snapshot = mergeImport(snapshot, discordImport([finding("a", { evidenceCount: 99, months })]), NOW);
    expect(open(snapshot)).toEqual([]);
    const [maya] = snapshot.people;
    expect(maya.references).toHaveLength(1);
    expect(maya.references[0]).toMatchObject({ evidenceCount: 99, key: "a", counts: "sent" });
    // The latest three years only.
    expect(Object.keys(maya.references[0].months ?? {})).toHaveLength(36);
    expect(maya.workingRead).toContain("99 messages you sent");
  });

  it("are dropped when made under another key than the vault's, which could never recognise them again", () => {
    const snapshot = mergeImport({ ...snapshotOf(), peopleKey: KEY }, discordImport([finding("a")], newPseudonymKey()), NOW);
    expect(open(snapshot)).toEqual([]);
    expect(snapshot.peopleKey).toBe(KEY);
  });

  it("go with their source, answered or not; a confirmed person stays with what other sources say", () => {
    let snapshot = mergeImport(snapshotOf(), discordImport([finding("a"), finding("b"), finding("c")]), NOW);
    const [first, second] = restoreVault(snapshot).suggestions;
    snapshot = confirmSuggestion(snapshot, first.id, "Maya", "friend", NOW).snapshot;
    snapshot = dismissSuggestion(snapshot, second.id, NOW);
    snapshot = forgetSource(snapshot, "local-discord", NOW);
    expect(snapshot.suggestions).toEqual([]);
    expect(snapshot.people).toMatchObject([{ displayName: "Maya", userConfirmed: true, references: [] }]);
    expect(snapshot.people[0].workingRead).toMatch(/^No evidence is kept for this person yet/);
    expect(snapshot.peopleKey).toBe(KEY);
  });

  it("are read from a vault of any shape without failing", () => {
    const stored = { ...snapshotOf(), suggestions: [null, 3, { id: "x" }, { id: "s", sourceId: "d", sourceKind: "discord", key: "k", dismissed: false, months: { "2026-13": 3, "2026-12": "2", "2026-11": 2 } }] };
    expect(restoreVault(stored).suggestions).toMatchObject([{ id: "s", name: null, cue: null, evidenceCount: 0, counts: "mentions", months: { "2026-11": 2 } }]);
    expect(restoreVault({ ...snapshotOf(), suggestions: "many" }).suggestions).toEqual([]);
  });
});

describe("one person found in mail, calendar and address book under one name", () => {
  const mailImport = (key: string): ImportResult[] =>
    (
      [
        ["local-email", "email", "mailed", 12, { "2026-10": 5, "2026-11": 7 }],
        ["local-calendar", "calendar", "met", 3, { "2026-11": 3 }],
        ["local-contacts", "contacts", "listed", 1, {}],
      ] as const
    ).map(([id, kind, counts, evidenceCount, months]) => ({
      source: receipt(id, kind),
      documents: [],
      warnings: [],
      peopleKey: KEY,
      findings: [finding(key, { sourceKind: kind, counts, name: "Mara Lindqvist", evidenceCount, months })],
    }));
  const imported = (results: ImportResult[]) => results.reduce((snapshot, result) => mergeImport(snapshot, result, NOW), snapshotOf());

  it("is offered once, confirmed as one person with a reference from each, and forgetting the mail leaves the rest", () => {
    const snapshot = imported(mailImport("mara"));
    const groups = suggestionGroups(restoreVault(snapshot).suggestions);
    expect(groups.map((group) => group.map((one) => one.counts))).toEqual([["mailed", "met", "listed"]]);

    const confirmed = confirmSuggestion(snapshot, groups[0][2].id, "Mara", "friend", NOW).snapshot;
    expect(restoreVault(confirmed).suggestions).toEqual([]);
    const [mara] = confirmed.people;
    expect(mara.references.map((reference) => [reference.sourceKind, reference.evidenceCount, reference.months])).toEqual([
      ["email", 12, { "2026-10": 5, "2026-11": 7 }],
      ["calendar", 3, { "2026-11": 3 }],
      ["contacts", 1, {}],
    ]);
    expect(mara.workingRead).toContain("12 mails you sent them");
    expect(mara.workingRead).toContain("3 meetings on your calendar");

    const withoutMail = forgetSource(confirmed, "local-email", NOW);
    expect(withoutMail.people[0].references.map((reference) => reference.sourceKind)).toEqual(["calendar", "contacts"]);
  });

  it("is dismissed from every source at once, and an address-book card alone is never offered", () => {
    const snapshot = imported(mailImport("mara"));
    const [group] = suggestionGroups(restoreVault(snapshot).suggestions);
    expect(restoreVault(dismissSuggestion(snapshot, group[0].id, NOW)).suggestions).toEqual([]);

    const listedOnly = mergeImport(snapshotOf(), mailImport("ines")[2], NOW);
    expect(restoreVault(listedOnly).suggestions).toHaveLength(1);
    expect(suggestionGroups(restoreVault(listedOnly).suggestions)).toEqual([]);
  });
});
