// @vitest-environment node
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { webRhythmSuccessText, webRhythmTexts } from "./webRhythmTexts";
import { loadSqlEngine, type SqlEngine } from "./historyDatabase";
import { reduceBrowserHistory } from "./webRhythm";
import type { ImportResult } from "../../../core/snapshot";

const FIXTURES = new URL("../../../../../../shared/fixtures/browser-history/", import.meta.url);
// Three months of visits, made by make-history.sh beside them.
const WALKED = new URL("../../../../e2e/fixtures/browser-history/", import.meta.url);
const WALK_MARKER = "hushmark";
const NOW = new Date("2026-12-17T15:00:00.000Z");
const engine = await loadSqlEngine();

function pickedFrom(folder: URL, ...names: string[]) {
  return names.map((name) => ({ name, bytes: new Uint8Array(readFileSync(new URL(name, folder))) }));
}
const picked = (...names: string[]) => pickedFrom(FIXTURES, ...names);
const walked = (...names: string[]) => pickedFrom(WALKED, ...names);

const bodies = (result: ImportResult) => result.documents.map((document) => document.body);
const kept = (result: ImportResult) => JSON.stringify(result) + webRhythmSuccessText(result);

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
    const text = kept(reduceBrowserHistory([chromium, firefox], engine, NOW));
    expect(secrets.filter((secret) => text.includes(secret))).toEqual([]);
    expect(text).not.toMatch(/https?:|127\.0\.0\.1|localhost|\.html/);
  });
});

describe("three months of browsing written by real browsers", () => {
  // The walk in the README beside the files: the same pages in both browsers, each month on a
  // clock set to the 14th at noon UTC, so every time zone puts the visits in the same month.
  it.each([
    [
      "History",
      [
        "Domain: example.com\n2026-10: 2 visits\n2026-11: 2 visits\n2026-12: 1 visit",
        "Domain: example.co.uk\n2026-10: 1 visit\n2026-12: 1 visit",
        // The page that sent the browser on by script is no visit of its own in Chromium.
        "Domain: example.org\n2026-11: 1 visit",
        "Domain: google.com\n2026-12: 1 visit",
      ],
    ],
    [
      "places.sqlite",
      [
        "Domain: example.com\n2026-10: 2 visits\n2026-11: 2 visits\n2026-12: 1 visit",
        "Domain: example.co.uk\n2026-10: 1 visit\n2026-12: 1 visit",
        // Firefox records a script redirect as two links, and both count.
        "Domain: example.net\n2026-11: 1 visit",
        "Domain: example.org\n2026-11: 1 visit",
        "Domain: google.com\n2026-12: 1 visit",
      ],
    ],
  ])("%s gives the README's counts per domain and month", (name, expected) => {
    const result = reduceBrowserHistory(walked(name), engine, NOW);
    expect(bodies(result)).toEqual(expected);
    expect(result.source.recordCount).toBe(expected.join("\n").match(/\d+(?= visit)/g)?.reduce((sum, n) => sum + Number(n), 0));
  });

  it("keeps no marker: titles, paths, queries, search terms, downloads and the private window's pages", () => {
    const files = walked("History", "places.sqlite");
    const written = files.map(({ bytes }) => new TextDecoder("latin1").decode(bytes));
    // The browsers did write the marker in what must stay out, and nothing of the private window.
    expect(written.every((text) => text.includes(`q=${WALK_MARKER}`) && text.includes(`${WALK_MARKER}-report.zip`))).toBe(true);
    expect(written[0]).toContain(`${WALK_MARKER} searched`);
    expect(written.some((text) => text.includes(`${WALK_MARKER}-private`))).toBe(false);
    const result = reduceBrowserHistory(files, engine, NOW);
    expect(kept(result).toLowerCase()).not.toContain(WALK_MARKER);
    expect(result.warnings).toEqual([webRhythmTexts.walMissing]);
  });

  it("leaves out Chromium visits that came from sync or from another browser (rows added to a copy with SQL)", () => {
    // No browser here can be signed in to sync or made to import headless, so the copy's rows
    // say it: visit 1 synced by its source, visit 2 by the device that made it, visit 12
    // imported. All three are www.example.com or blog.example.com visits that count above.
    const [history] = walked("History");
    const db = new engine.Database(history.bytes);
    db.run(`INSERT INTO visit_source VALUES (1, 0), (12, 3);
      UPDATE visits SET originator_cache_guid = 'another-device' WHERE id = 2;`);
    const edited = db.export();
    db.close();
    expect(bodies(reduceBrowserHistory([{ name: "History", bytes: edited }], engine, NOW))).toEqual([
      "Domain: example.co.uk\n2026-10: 1 visit\n2026-12: 1 visit",
      "Domain: example.com\n2026-11: 2 visits",
      "Domain: example.org\n2026-11: 1 visit",
      "Domain: google.com\n2026-12: 1 visit",
    ]);
  });
});
