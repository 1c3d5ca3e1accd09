import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { exportTexts, readConversationExport } from "./conversationExport";
import { expectBoundedResult, expectOwnSentence, exportValue, ids } from "../../../testing/importerProperties";

const NOW = new Date("2026-03-04T05:06:07.089Z");
const LATER = new Date("2031-12-31T23:59:59.999Z");
const sentences = new Set<string>([exportTexts.notAnExport, exportTexts.noUserMessages]);

function attempt(value: unknown, now: Date) {
  try {
    return { result: readConversationExport(value, now) };
  } catch (failure) {
    return { failure };
  }
}

describe("reading any parsed value as a conversations export", () => {
  it("gives a bounded result with ids that depend on the export alone, or one of its sentences", () => {
    fc.assert(
      fc.property(exportValue, (value) => {
        const first = attempt(value, NOW);
        if (!first.result) {
          expectOwnSentence(first.failure, sentences);
          return;
        }
        expectBoundedResult(first.result, NOW);
        const misshapen = first.result.documents.filter(
          ({ title, preview, body }) => title.length > 160 || preview.length > 280 || !body.startsWith(preview),
        );
        expect(misshapen).toEqual([]);
        const again = attempt(value, LATER);
        expect(again.result && ids(again.result)).toEqual(ids(first.result));
      }),
      { numRuns: 200 },
    );
  });

  it("keeps a message whose ids are nested a hundred thousand deep", () => {
    let deep: unknown = [];
    for (let i = 0; i < 100_000; i++) deep = [deep];
    const value = [{ id: deep, mapping: { a: { message: { id: deep, author: { role: "user" }, content: { parts: ["hi"] } } } } }];
    const first = readConversationExport(value, NOW);
    expect(first.documents.map((d) => d.body)).toEqual(["hi"]);
    expect(ids(readConversationExport(value, LATER))).toEqual(ids(first));
  });
});
