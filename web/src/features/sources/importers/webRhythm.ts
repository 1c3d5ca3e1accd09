// Reduces picked browser history files to how often each site was visited in each month.
// Every visit is read once for its host and time; the host shrinks to its registrable domain
// at once, and nothing else of the file is kept.

import { getDomain } from "tldts";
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

// IP addresses, localhost and single-label names have no registrable domain, so tldts gives
// null for them; a name without a public suffix is no site either.
function registrableDomain(host: string): string | null {
  if (!host.includes(".")) return null;
  return getDomain(host, { allowPrivateDomains: false, validateHostname: true });
}

interface Month {
  readonly key: string;
  readonly order: number;
}

export function reduceBrowserHistory(
  files: readonly HistoryFile[],
  engine: SqlEngine,
  now: Date,
  onProgress: (progress: WebRhythmProgress) => void = () => {},
): ImportResult {
  const databases = files.filter((file) => !COMPANION.test(file.name));
  const domains = new Map<string, string | null>();
  const months = new Map<number, Month>();
  const counts = new Map<string, Map<number, number>>();
  let visits = 0;
  let histories = 0;
  let walMissing = false;

  const count = (host: string | null, time: number) => {
    if (host === null) return;
    let domain = domains.get(host);
    if (domain === undefined) {
      domain = registrableDomain(host);
      domains.set(host, domain);
    }
    const instant = new Date(time);
    if (domain === null || Number.isNaN(instant.getTime())) return;
    const order = instant.getFullYear() * 12 + instant.getMonth();
    if (!months.has(order)) months.set(order, { key: monthKey(instant), order });
    const perMonth = counts.get(domain) ?? new Map<number, number>();
    perMonth.set(order, (perMonth.get(order) ?? 0) + 1);
    counts.set(domain, perMonth);
    visits++;
  };

  onProgress({ phase: "reading", fraction: 0 });
  databases.forEach((file, index) => {
    let browser = null;
    try {
      browser = readHistoryVisits(engine, file.bytes, count);
    } catch {
      // A damaged or foreign database counts as no history, like any other picked file.
    }
    if (browser !== null) {
      histories++;
      if (isWalMode(file.bytes) && !walWasPicked(file, files)) walMissing = true;
    }
    onProgress({ phase: "reading", fraction: (index + 1) / databases.length });
  });
  if (histories === 0) throw new Error(webRhythmTexts.noHistory);
  onProgress({ phase: "reducing" });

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
  const skipped = databases.length - histories;
  const warnings = [
    ...(walMissing ? [webRhythmTexts.walMissing] : []),
    ...(skipped > 0 ? [`${skipped} picked ${plural(skipped, "file")} held no browser history and ${skipped === 1 ? "was" : "were"} left out.`] : []),
  ];
  return { source, documents, warnings };
}
