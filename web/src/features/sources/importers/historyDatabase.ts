// Reads the visits of a browser's history database: which host each navigation landed on and
// when. Only the columns needed for that are ever selected; titles, search terms and typed
// input stay in the file.

import type { SqlDatabase, SqlEngine } from "sql.js/dist/sql-asm.js";

export type { SqlEngine };
export type HistoryBrowser = "chromium" | "firefox";

// The page's content policy admits neither WebAssembly nor eval, which leaves sql.js's
// asm.js build. It is large, so it is fetched only when a history import runs.
export async function loadSqlEngine(): Promise<SqlEngine> {
  const { default: initSqlJs } = await import("sql.js/dist/sql-asm.js");
  return initSqlJs();
}

const SQLITE_MAGIC = "SQLite format 3\u0000";

export function isSqliteFile(bytes: Uint8Array): boolean {
  if (bytes.length < 100) return false;
  for (let i = 0; i < SQLITE_MAGIC.length; i++) if (bytes[i] !== SQLITE_MAGIC.charCodeAt(i)) return false;
  return true;
}

// Header bytes 18 and 19 are the write and read versions: 2 means the database keeps its
// newest pages in a separate -wal file until a checkpoint.
export function isWalMode(bytes: Uint8Array): boolean {
  return bytes[18] === 2 || bytes[19] === 2;
}

// sql.js opens its in-memory copy through a file system without shared memory, where a WAL
// database cannot be opened; as a rollback-journal database the same pages read as they are.
function asRollbackJournal(bytes: Uint8Array): Uint8Array {
  if (!isWalMode(bytes)) return bytes;
  const copy = bytes.slice();
  copy[18] = 1;
  copy[19] = 1;
  return copy;
}

function rows(db: SqlDatabase, sql: string, onRow: (row: unknown[]) => void): void {
  const statement = db.prepare(sql);
  try {
    while (statement.step()) onRow(statement.get());
  } finally {
    statement.free();
  }
}

function tableNames(db: SqlDatabase): Set<string> {
  const names = new Set<string>();
  rows(db, "SELECT name FROM sqlite_master WHERE type = 'table'", ([name]) => names.add(String(name)));
  return names;
}

function columnNames(db: SqlDatabase, table: string): Set<string> {
  const names = new Set<string>();
  rows(db, `PRAGMA table_info(${table})`, ([, name]) => names.add(String(name)));
  return names;
}

function detect(tables: Set<string>): HistoryBrowser | null {
  if (tables.has("urls") && tables.has("visits") && tables.has("visit_source")) return "chromium";
  if (tables.has("moz_historyvisits") && tables.has("moz_places") && tables.has("moz_origins")) return "firefox";
  return null;
}

// One visit per navigation, at the page landed on: the end of a redirect chain, neither a
// frame, a reload nor a keyword-generated visit, and not one that came from sync or another
// browser. Times leave SQL in milliseconds since 1970, below 2^53.
function chromiumVisits(db: SqlDatabase): string {
  const synced = columnNames(db, "visits").has("originator_cache_guid")
    ? "AND (v.originator_cache_guid IS NULL OR v.originator_cache_guid = '')"
    : "";
  return `SELECT u.id, u.url, (v.visit_time - 11644473600000000) / 1000
    FROM visits v JOIN urls u ON u.id = v.url
    WHERE (v.transition & 0x20000000) != 0
      AND (v.transition & 0xFF) NOT IN (3, 4, 8, 10)
      ${synced}
      AND NOT EXISTS (SELECT 1 FROM visit_source s WHERE s.id = v.id AND s.source IN (0, 3, 4, 5))`;
}

// Links, typed and bookmarked visits and the targets of redirects, without the pages that
// redirected. The scheme comes from the origin and the host from rev_host, so no URL is read.
const FIREFOX_VISITS = `SELECT o.prefix, p.rev_host, v.visit_date / 1000
  FROM moz_historyvisits v
    JOIN moz_places p ON p.id = v.place_id
    JOIN moz_origins o ON o.id = p.origin_id
  WHERE v.visit_type IN (1, 2, 3, 5, 6)
    AND NOT EXISTS (SELECT 1 FROM moz_historyvisits r WHERE r.from_visit = v.id AND r.visit_type IN (5, 6))`;

function hostOfUrl(url: unknown): string | null {
  if (typeof url !== "string" || !/^https?:/i.test(url)) return null;
  try {
    return new URL(url).hostname;
  } catch {
    return null;
  }
}

function hostOfFirefox(prefix: unknown, revHost: unknown): string | null {
  if ((prefix !== "http://" && prefix !== "https://") || typeof revHost !== "string") return null;
  return [...revHost].reverse().join("").replace(/^\./, "");
}

export type VisitSink = (host: string | null, time: number) => void;

// Gives each counted visit's host (null when it has none worth keeping, or no web scheme) and
// time to the sink; answers which browser wrote the file, or null when it is no history.
export function readHistoryVisits(engine: SqlEngine, bytes: Uint8Array, onVisit: VisitSink): HistoryBrowser | null {
  if (!isSqliteFile(bytes)) return null;
  const db = new engine.Database(asRollbackJournal(bytes));
  try {
    const browser = detect(tableNames(db));
    if (browser === "chromium") {
      // Most visits go back to a URL seen before: its host is parsed once a URL, not once a visit.
      const hosts = new Map<unknown, string | null>();
      rows(db, chromiumVisits(db), ([id, url, time]) => {
        let host = hosts.get(id);
        if (host === undefined) {
          host = hostOfUrl(url);
          hosts.set(id, host);
        }
        onVisit(host, Number(time));
      });
    }
    if (browser === "firefox") {
      rows(db, FIREFOX_VISITS, ([prefix, revHost, time]) => onVisit(hostOfFirefox(prefix, revHost), Number(time)));
    }
    return browser;
  } finally {
    db.close();
  }
}
