import { describe, expect, it } from "vitest";
import {
  confidenceText,
  evidenceTotal,
  filterPeople,
  initials,
  samplePeople,
  selectedPerson,
  shownPeople,
} from "./people";
import type { PersonRecord } from "../../core/snapshot";

const person = (id: string, displayName: string, extra: Partial<PersonRecord> = {}): PersonRecord => ({
  id,
  displayName,
  role: "friend",
  confidence: 0.5,
  userConfirmed: true,
  references: [],
  workingRead: "",
  ...extra,
});

describe("initials", () => {
  it.each([
    ["Maya", "M"],
    ["ada lovelace byron", "AL"],
    ["  Theo   van  Dijk ", "TV"],
    ["", ""],
    ["   ", ""],
    ["😀 Smile", "😀S"],
    ["élodie", "É"],
  ])("%j gives %j", (name, expected) => {
    expect(initials(name)).toBe(expected);
  });
});

describe("confidenceText", () => {
  it.each([
    [0.125, "13%"],
    [0.145, "15%"],
    [0.82, "82%"],
    [0.005, "1%"],
    [0.004, "0%"],
    [0, "0%"],
    [1, "100%"],
  ])("%d reads %s", (confidence, percent) => {
    expect(confidenceText(confidence)).toBe(`${percent} identity confidence`);
  });
});

describe("who is shown", () => {
  const stored = [person("a", "Ana"), person("b", "Bo")];

  it("shows the sample people only while the sample view is on and nobody is stored", () => {
    expect(shownPeople([], true)).toEqual({ people: samplePeople, synthetic: true });
    expect(shownPeople([], false)).toEqual({ people: [], synthetic: false });
    expect(shownPeople(stored, true)).toEqual({ people: stored, synthetic: false });
  });

  it("selects the matching person, else the first, else none", () => {
    expect(selectedPerson(stored, "b")?.id).toBe("b");
    expect(selectedPerson(stored, "gone")?.id).toBe("a");
    expect(selectedPerson(stored, null)?.id).toBe("a");
    expect(selectedPerson([], "a")).toBeNull();
  });

  it("filters by name without regard to case and keeps everyone for a blank query", () => {
    expect(filterPeople(samplePeople, "mA").map((p) => p.id)).toEqual(["synthetic-maya"]);
    expect(filterPeople(samplePeople, "  ")).toBe(samplePeople);
    expect(filterPeople(samplePeople, "zed")).toEqual([]);
  });

  it("sums evidence and reads a person without a reference list as having none", () => {
    expect(evidenceTotal(samplePeople[0])).toBe(34);
    expect(evidenceTotal(person("x", "X", { references: undefined as unknown as [] }))).toBe(0);
  });
});
