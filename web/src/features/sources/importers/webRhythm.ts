// Reduces picked browser history files to how often each site was visited in each month.
// Every visit is read once for its host and time; the host shrinks to its registrable domain
// at once, and nothing else of the file is kept.

import { parse } from "tldts";
import { localPrivacy, type ImportResult, type LocalDocument, type SourceReceipt } from "../../../core/snapshot";
import { isWalMode, readHistoryVisits, type SqlEngine } from "./historyDatabase";
import { monthKey } from "./photoRhythm";
import { webRhythmTexts } from "./webRhythmTexts";

export const WEB_RHYTHM_SOURCE_ID = "local-web-rhythm";
export const WEB_DOMAIN_LIMIT = 240;
export const WEB_MONTH_LIMIT = 36;

export interface HistoryFile {
  readonly name: string;
  readonly bytes: Uint8Array;
}

export type WebRhythmProgress = { phase: "reading"; fraction: number } | { phase: "reducing" };

function plural(count: number, word: string): string {
  return count === 1 ? word : `${word}s`;
}

// A journal that sits beside the database it belongs to; never a history of its own.
const COMPANION = /-(wal|shm|journal)$/i;

// A -wal that holds no frames is what a cleanly closed Firefox leaves; any other means pages
// the database file does not have yet.
function walWasPicked(database: HistoryFile, files: readonly HistoryFile[]): boolean {
  const wal = files.find((file) => file.name === `${database.name}-wal`);
  return wal !== undefined && wal.bytes.length === 0;
}

// Names that only a private network answers for: special-use names of the DNS (RFC 6761,
// 6762, 8375, 9476), the private top-level name ICANN set aside, and the names home routers
// and office networks give themselves and their devices. Each is a private place, never a site,
// and its labels tend to carry a person's or an employer's name ("alices-macbook.local").
const PRIVATE_NAMES = [
  "local", "localhost", "localdomain", "lan", "home", "corp", "internal", "intranet", "private",
  "test", "example", "invalid", "onion", "alt", "home.arpa", "fritz.box",
];

function isPrivateName(host: string): boolean {
  return PRIVATE_NAMES.some((name) => host === name || host.endsWith(`.${name}`));
}

// A visit counts only where its host ends in a public suffix of the list's ICANN section: tldts
// falls back to a default rule for any top-level name it does not know, which would make
// "nas.lan" a site. IP addresses, localhost and single-label names have no registrable domain.
function registrableDomain(host: string): string | null {
  const name = host.toLowerCase().replace(/\.$/, "");
  if (!name.includes(".") || isPrivateName(name)) return null;
  const parsed = parse(name, { allowPrivateDomains: false, validateHostname: true });
  return parsed.isIcann === true ? parsed.domain : null;
}

interface Month {
  readonly key: string;
  readonly order: number;
}

// One file's visits per domain and month, kept apart until the whole file has been read: a
// database that breaks off halfway adds none of its visits.
interface Tally {
  readonly counts: Map<string, Map<number, number>>;
  readonly months: Map<number, Month>;
  visits: number;
  future: number;
}

function emptyTally(): Tally {
  return { counts: new Map(), months: new Map(), visits: 0, future: 0 };
}

function mergeTally(into: Tally, from: Tally): void {
  for (const [order, month] of from.months) if (!into.months.has(order)) into.months.set(order, month);
  for (const [domain, perMonth] of from.counts) {
    const total = into.counts.get(domain) ?? new Map<number, number>();
    for (const [order, visits] of perMonth) total.set(order, (total.get(order) ?? 0) + visits);
    into.counts.set(domain, total);
  }
  into.visits += from.visits;
  into.future += from.future;
}

export function reduceBrowserHistory(
  files: readonly HistoryFile[],
  engine: SqlEngine,
  now: Date,
  onProgress: (progress: WebRhythmProgress) => void = () => {},
): ImportResult {
  const databases = files.filter((file) => !COMPANION.test(file.name));
  const domains = new Map<string, string | null>();
  const all = emptyTally();
  let histories = 0;
  let unreadable = 0;
  let walMissing = false;

  const counter = (tally: Tally) => (host: string | null, time: number) => {
    if (host === null) return;
    let domain = domains.get(host);
    if (domain === undefined) {
      domain = registrableDomain(host);
      domains.set(host, domain);
    }
    const instant = new Date(time);
    if (domain === null || Number.isNaN(instant.getTime())) return;
    // A clock set years ahead dates a visit after the import itself; it belongs to no month.
    if (time > now.getTime()) {
      tally.future++;
      return;
    }
    const order = instant.getFullYear() * 12 + instant.getMonth();
    if (!tally.months.has(order)) tally.months.set(order, { key: monthKey(instant), order });
    const perMonth = tally.counts.get(domain) ?? new Map<number, number>();
    perMonth.set(order, (perMonth.get(order) ?? 0) + 1);
    tally.counts.set(domain, perMonth);
    tally.visits++;
  };

  onProgress({ phase: "reading", fraction: 0 });
  databases.forEach((file, index) => {
    const tally = emptyTally();
    try {
      if (readHistoryVisits(engine, file.bytes, counter(tally)) !== null) {
        histories++;
        mergeTally(all, tally);
        if (isWalMode(file.bytes) && !walWasPicked(file, files)) walMissing = true;
      }
    } catch {
      // A damaged database: none of its visits count, and the warning says it could not be read.
      unreadable++;
    }
    onProgress({ phase: "reading", fraction: (index + 1) / databases.length });
  });
  if (histories === 0) throw new Error(unreadable > 0 ? webRhythmTexts.unreadable : webRhythmTexts.noHistory);
  onProgress({ phase: "reducing" });
  const { counts, months, visits, future } = all;

  const kept = [...months.values()].sort((a, b) => a.order - b.order).slice(-WEB_MONTH_LIMIT);
  const ranked = [...counts]
    .map(([domain, perMonth]) => {
      const shown = kept.filter((month) => perMonth.has(month.order)).map((month) => ({ month, visits: perMonth.get(month.order) ?? 0 }));
      return { domain, shown, total: shown.reduce((sum, one) => sum + one.visits, 0) };
    })
    .filter((site) => site.total > 0)
    // Busiest first; equal ones in name order, so the same files always give the same list.
    .sort((a, b) => b.total - a.total || (a.domain < b.domain ? -1 : 1))
    .slice(0, WEB_DOMAIN_LIMIT);

  const documents: LocalDocument[] = ranked.map(({ domain, shown, total }) => ({
    id: `web-${domain}`,
    sourceId: WEB_RHYTHM_SOURCE_ID,
    sourceKind: "browser_rhythm",
    title: `Web rhythm · ${domain}`,
    preview: `${total} ${plural(total, "visit")} across ${shown.length} ${plural(shown.length, "month")}.`,
    body: [`Domain: ${domain}`, ...shown.map(({ month, visits }) => `${month.key}: ${visits} ${plural(visits, "visit")}`)].join("\n"),
    tags: ["local", "browser_rhythm", "month-rhythm"],
    updatedAt: null,
    localOnly: true,
  }));

  const source: SourceReceipt = {
    id: WEB_RHYTHM_SOURCE_ID,
    kind: "browser_rhythm",
    title: "Web rhythm",
    summary: `${visits} ${plural(visits, "visit")} reduced to ${documents.length} domain-level rhythm ${plural(documents.length, "record")}.`,
    state: "connected",
    recordCount: visits,
    documentCount: documents.length,
    connectedAt: now.toISOString(),
    privacy: localPrivacy(false, webRhythmTexts.retention),
  };
  const foreign = databases.length - histories - unreadable;
  const leftOut = (files: number, why: string) =>
    files > 0 ? [`${files} picked ${plural(files, "file")} ${why} and ${files === 1 ? "was" : "were"} left out.`] : [];
  const warnings = [
    ...(walMissing ? [webRhythmTexts.walMissing] : []),
    ...leftOut(foreign, "held no browser history"),
    ...leftOut(unreadable, "could not be read"),
    ...(future > 0 ? [webRhythmTexts.future(future)] : []),
  ];
  return { source, documents, warnings };
}
