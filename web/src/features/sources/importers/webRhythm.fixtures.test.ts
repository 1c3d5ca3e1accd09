// @vitest-environment node
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { webRhythmSuccessText, webRhythmTexts } from "./webRhythmTexts";
import { loadSqlEngine, type SqlEngine } from "./historyDatabase";
import { reduceBrowserHistory } from "./webRhythm";

const FIXTURES = new URL("../../../../../../shared/fixtures/browser-history/", import.meta.url);
const NOW = new Date("2026-12-17T15:00:00.000Z");
const engine = await loadSqlEngine();

function picked(...names: string[]) {
  return names.map((name) => ({ name, bytes: new Uint8Array(readFileSync(new URL(name, FIXTURES))) }));
}

// Everything of the files that must stay out: each URL's path and query, and each title.
function keptOut(sqlEngine: SqlEngine, bytes: Uint8Array, sql: string): string[] {
  const copy = bytes.slice();
  copy.set([1, 1], 18);
  const db = new sqlEngine.Database(copy);
  const found: string[] = [];
  const statement = db.prepare(sql);
  while (statement.step()) {
    const [url, title] = statement.get().map((value) => (value === null ? "" : String(value)));
    const { pathname, search } = new URL(url);
    found.push(...[pathname, search, title].filter((text) => text.length > 1));
  }
  statement.free();
  db.close();
  return found;
}

describe("browser history written by real browsers", () => {
  it.each([["History"], ["places.sqlite"]])("%s gives each navigation once, at the page landed on", (name) => {
    const result = reduceBrowserHistory(picked(name), engine, NOW);
    expect(result.documents.map((document) => [document.id, document.body])).toEqual([
      ["web-example.com", "Domain: example.com\n2026-12: 3 visits"],
      ["web-example.co.uk", "Domain: example.co.uk\n2026-12: 2 visits"],
    ]);
    expect(result.source.recordCount).toBe(5);
  });

  it("warns that the newest visits may be missing from Firefox's file alone, and not once its -wal is picked", () => {
    expect(reduceBrowserHistory(picked("places.sqlite"), engine, NOW).warnings).toEqual([webRhythmTexts.walMissing]);
    const [places] = picked("places.sqlite");
    const cleanClose = [places, { name: "places.sqlite-wal", bytes: new Uint8Array() }];
    expect(reduceBrowserHistory(cleanClose, engine, NOW).warnings).toEqual([]);
  });

  it("keeps no URL, path, query, title or search term", () => {
    const [chromium, firefox] = picked("History", "places.sqlite");
    const secrets = [
      "secret",
      ...keptOut(engine, chromium.bytes, "SELECT url, title FROM urls"),
      ...keptOut(engine, firefox.bytes, "SELECT url, title FROM moz_places"),
    ];
    expect(secrets).toContain("/search");
    const result = reduceBrowserHistory([chromium, firefox], engine, NOW);
    const kept = JSON.stringify(result) + webRhythmSuccessText(result);
    expect(secrets.filter((secret) => kept.includes(secret))).toEqual([]);
    expect(kept).not.toMatch(/https?:|127\.0\.0\.1|localhost|\.html/);
  });
});
