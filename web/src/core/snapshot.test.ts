import { describe, expect, it } from "vitest";
import {
  createEmptySnapshot,
  forgetSource,
  isSnapshotValid,
  mergeImport,
  roleLabel,
  sourceKindLabel,
  type PersonRecord,
} from "./snapshot";
import { doc, person, receipt, snapshotOf } from "../testing/records";

const NOW = new Date("2026-01-02T03:04:05.006Z");

describe("createEmptySnapshot", () => {
  it("is version 1, empty, stamped now and valid", () => {
    const empty = createEmptySnapshot(NOW);
    expect(empty).toEqual({ schemaVersion: 1, updatedAt: "2026-01-02T03:04:05.006Z", sources: [], documents: [], people: [] });
    expect(isSnapshotValid(empty)).toBe(true);
  });
});

describe("mergeImport", () => {
  it("replaces an earlier import of the same source and moves it to the end", () => {
    const before = snapshotOf({
      sources: [receipt("local-chatgpt", "chatgpt"), receipt("local-photos", "photos")],
      documents: [doc("c1", "local-chatgpt"), doc("p1", "local-photos"), doc("c2", "local-chatgpt"), doc("p2", "local-photos")],
      people: [person("maya", [["chatgpt", "local-chatgpt"]])],
      extra: "kept",
    } as never);
    const fresh = receipt("local-chatgpt", "chatgpt", { summary: "new" });
    const after = mergeImport(before, { source: fresh, documents: [doc("c3", "local-chatgpt")], warnings: ["w"] }, NOW);
    expect(after.sources.map((s) => s.summary)).toEqual(["", "new"]);
    expect(after.documents.map((d) => d.id)).toEqual(["p1", "p2", "c3"]);
    expect(after.people).toBe(before.people);
    expect(after).toMatchObject({ updatedAt: NOW.toISOString(), extra: "kept" });
    expect(after).not.toHaveProperty("warnings");
    expect(before.documents).toHaveLength(4);
  });
});

describe("forgetSource", () => {
  const base = snapshotOf({
    sources: [receipt("local-chatgpt", "chatgpt"), receipt("local-photos", "photos")],
    documents: [doc("c1", "local-chatgpt"), doc("p1", "local-photos")],
    people: [
      person("kind-only", [["chatgpt", "other-chatgpt"]]),
      person("mixed", [["chatgpt", "local-chatgpt"], ["photos", "local-photos"]]),
      person("confirmed", [["chatgpt", "local-chatgpt"]], true),
      person("by-id", [["discord", "local-chatgpt"]]),
    ],
  });

  it("removes the source, its documents, its id's and kind's references, and unconfirmed orphans", () => {
    const after = forgetSource(base, "local-chatgpt", NOW);
    expect(after.sources.map((s) => s.id)).toEqual(["local-photos"]);
    expect(after.documents.map((d) => d.id)).toEqual(["p1"]);
    expect(after.people.map((p) => [p.id, p.references.length])).toEqual([
      ["mixed", 1],
      ["confirmed", 0],
    ]);
    expect(after.updatedAt).toBe(NOW.toISOString());
  });

  it("an unknown id still removes what carries that id and renews the time", () => {
    const stray = snapshotOf({
      documents: [doc("x1", "ghost"), doc("c1", "local-chatgpt")],
      people: [person("ghosted", [["chatgpt", "ghost"]]), person("kept", [["chatgpt", "local-chatgpt"]])],
    });
    const after = forgetSource(stray, "ghost", NOW);
    expect(after.documents.map((d) => d.id)).toEqual(["c1"]);
    expect(after.people.map((p) => p.id)).toEqual(["kept"]);
    expect(after.updatedAt).toBe(NOW.toISOString());
  });

  it("reads a person with missing or malformed references as having none", () => {
    const odd = (references: unknown, userConfirmed: boolean) =>
      ({ ...person("odd", []), references, userConfirmed }) as unknown as PersonRecord;
    const after = forgetSource(
      snapshotOf({ people: [odd(undefined, true), odd("text", false), odd({ length: 1 }, false)] }),
      "any",
      NOW,
    );
    expect(after.people).toEqual([expect.objectContaining({ id: "odd", references: [] })]);
  });

  it("does not stop at person entries or references that are not objects", () => {
    const people = [null, 5, { ...person("kept", [["photos", "local-photos"]]), references: [null, { sourceId: "local-chatgpt" }] }];
    const after = forgetSource(snapshotOf({ people: people as unknown as PersonRecord[] }), "local-chatgpt", NOW);
    expect(after.people).toEqual([expect.objectContaining({ id: "kept", references: [null] })]);
  });
});

describe("isSnapshotValid", () => {
  const valid = () =>
    snapshotOf({
      sources: [receipt("s", "chatgpt")],
      documents: [doc("d", "s")],
      people: [person("p", [])],
    }) as unknown as Record<string, unknown>;
  const withSource = (change: (s: Record<string, unknown>) => void) => {
    const v = valid();
    change((v.sources as Record<string, unknown>[])[0]);
    return v;
  };
  const withDocument = (change: (d: Record<string, unknown>) => void) => {
    const v = valid();
    change((v.documents as Record<string, unknown>[])[0]);
    return v;
  };
  const many = (n: number, make: (i: number) => unknown) => Array.from({ length: n }, (_, i) => make(i));

  it.each<[string, unknown, boolean]>([
    ["a full snapshot", valid(), true],
    ["limits reached exactly", { ...valid(), sources: many(32, (i) => receipt(`s${i}`, "x")), documents: many(5000, (i) => doc(`d${i}`, "s")), people: many(1000, (i) => ({ id: i })) }, true],
    ["a 4000-unit body outside ASCII", withDocument((d) => (d.body = "é".repeat(4000))), true],
    ["unexamined fields of any type", withSource((s) => ((s.privacy as Record<string, unknown>).rawContentRetained = "yes")), true],
    ["null", null, false],
    ["an array", [], false],
    ["schemaVersion as text", { ...valid(), schemaVersion: "1" }, false],
    ["updatedAt missing", { ...valid(), updatedAt: undefined }, false],
    ["people not a list", { ...valid(), people: {} }, false],
    ["33 sources", { ...valid(), sources: many(33, (i) => receipt(`s${i}`, "x")) }, false],
    ["5001 documents", { ...valid(), documents: many(5001, (i) => doc(`d${i}`, "s")) }, false],
    ["1001 people", { ...valid(), people: many(1001, () => ({})) }, false],
    ["a source without privacy", withSource((s) => delete s.privacy), false],
    ["a source kind missing", withSource((s) => delete s.kind), false],
    ["localOnly as 1", withSource((s) => ((s.privacy as Record<string, unknown>).localOnly = 1)), false],
    ["remotePromptEligible missing", withSource((s) => delete (s.privacy as Record<string, unknown>).remotePromptEligible), false],
    ["canDisconnectAndForget as 'true'", withSource((s) => ((s.privacy as Record<string, unknown>).canDisconnectAndForget = "true")), false],
    ["a document not local", withDocument((d) => (d.localOnly = false)), false],
    ["a document without sourceId", withDocument((d) => delete d.sourceId), false],
    ["a body of 4001 units", withDocument((d) => (d.body = "x".repeat(4001))), false],
    ["a document that is null", { ...valid(), documents: [null] }, false],
  ])("%s → %s", (_name, value, expected) => {
    expect(isSnapshotValid(value)).toBe(expected);
  });
});

describe("labels", () => {
  it.each([
    [sourceKindLabel, "chatgpt", "Private ChatGPT"],
    [sourceKindLabel, "browser_rhythm", "Web rhythm"],
    [sourceKindLabel, "activity", "App rhythm"],
    [sourceKindLabel, "constructor", ""],
    [sourceKindLabel, "unknown", ""],
    [roleLabel, "romantic_current", "Romantic · current"],
    [roleLabel, "review", "Needs your review"],
    [roleLabel, "toString", ""],
    [roleLabel, undefined, ""],
  ])("%o(%s) is %j", (fn, key, expected) => {
    expect(fn(key)).toBe(expected);
  });
});
