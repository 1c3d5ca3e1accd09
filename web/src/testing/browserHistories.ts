// Small browser histories written with sql.js itself, laid out like Chromium's and Firefox's,
// with a marker in every column a reader must leave alone.

import type { SqlEngine } from "sql.js/dist/sql-asm.js";

export const MARKER = "secret";

export interface ChromiumVisit {
  readonly url: string;
  readonly time: number;
  readonly transition: number;
  readonly source?: number;
  readonly guid?: string;
}

// Core type and flags as Chromium stores them: a signed 32-bit number.
export const chain = (core: number, flags = 0x30000000) => (core | flags) | 0;

export function chromiumHistory(engine: SqlEngine, visits: readonly ChromiumVisit[]): Uint8Array {
  const db = new engine.Database();
  db.run(`CREATE TABLE urls(id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, visit_count INTEGER);
    CREATE TABLE visits(id INTEGER PRIMARY KEY, url INTEGER, visit_time INTEGER, from_visit INTEGER,
      transition INTEGER, originator_cache_guid TEXT);
    CREATE TABLE visit_source(id INTEGER PRIMARY KEY, source INTEGER);
    CREATE TABLE keyword_search_terms(keyword_id INTEGER, url_id INTEGER, term LONGVARCHAR, normalized_term LONGVARCHAR);`);
  visits.forEach((visit, index) => {
    const id = index + 1;
    db.run("INSERT INTO urls VALUES (?, ?, ?, 1)", [id, visit.url, `${MARKER} title ${id}`]);
    db.run("INSERT INTO visits VALUES (?, ?, ? * 1000 + 11644473600000000, 0, ?, ?)", [
      id, id, visit.time, visit.transition, visit.guid ?? "",
    ]);
    if (visit.source !== undefined) db.run("INSERT INTO visit_source VALUES (?, ?)", [id, visit.source]);
    db.run("INSERT INTO keyword_search_terms VALUES (1, ?, ?, ?)", [id, `${MARKER} words`, `${MARKER} words`]);
  });
  const bytes = db.export();
  db.close();
  return bytes;
}

export interface FirefoxVisit {
  readonly url: string;
  readonly time: number;
  readonly type: number;
  // Index, in this list, of the visit this one came from.
  readonly from?: number;
  readonly source?: number;
}

function reversedHost(url: URL): string {
  return `${[...url.hostname].reverse().join("")}.`;
}

export function firefoxHistory(engine: SqlEngine, visits: readonly FirefoxVisit[], wal = false): Uint8Array {
  const db = new engine.Database();
  db.run(`CREATE TABLE moz_origins(id INTEGER PRIMARY KEY, prefix TEXT, host TEXT, frecency INTEGER);
    CREATE TABLE moz_places(id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR, rev_host LONGVARCHAR,
      hidden INTEGER, origin_id INTEGER);
    CREATE TABLE moz_historyvisits(id INTEGER PRIMARY KEY, from_visit INTEGER, place_id INTEGER, visit_date INTEGER,
      visit_type INTEGER, session INTEGER, source INTEGER);
    CREATE TABLE moz_inputhistory(place_id INTEGER, input LONGVARCHAR, use_count INTEGER);`);
  visits.forEach((visit, index) => {
    const id = index + 1;
    const url = new URL(visit.url);
    db.run("INSERT INTO moz_origins VALUES (?, ?, ?, 0)", [id, `${url.protocol}//`, url.host]);
    db.run("INSERT INTO moz_places VALUES (?, ?, ?, ?, 0, ?)", [id, visit.url, `${MARKER} title ${id}`, reversedHost(url), id]);
    db.run("INSERT INTO moz_historyvisits VALUES (?, ?, ?, ? * 1000, ?, 0, ?)", [
      id, visit.from === undefined ? 0 : visit.from + 1, id, visit.time, visit.type, visit.source ?? 0,
    ]);
    db.run("INSERT INTO moz_inputhistory VALUES (?, ?, 1)", [id, MARKER]);
  });
  const bytes = db.export();
  db.close();
  if (wal) bytes.set([2, 2], 18);
  return bytes;
}
