// @vitest-environment node
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { loadSqlEngine } from "./historyDatabase";
import { reduceBrowserHistory } from "./webRhythm";

const FIXTURES = new URL("../../../../../../shared/fixtures/browser-history/", import.meta.url);
const NOW = new Date("2026-12-17T15:00:00.000Z");

function picked(...names: string[]) {
  return names.map((name) => ({ name, bytes: new Uint8Array(readFileSync(new URL(name, FIXTURES))) }));
}

describe("browser history written by real browsers", async () => {
  const engine = await loadSqlEngine();
  it.each([["History"], ["places.sqlite"]])("%s gives each navigation once, at the page landed on", (name) => {
    const result = reduceBrowserHistory(picked(name), engine, NOW);
    expect(result.documents.map((document) => [document.id, document.body])).toEqual([
      ["web-example.com", "Domain: example.com\n2026-12: 3 visits"],
      ["web-example.co.uk", "Domain: example.co.uk\n2026-12: 2 visits"],
    ]);
    expect(result.source.recordCount).toBe(5);
  });
});
