// The web rhythm importer's own sentences, apart from the reader so that the page can say them
// without fetching the reader and its SQLite engine.

import type { ImportResult } from "../../../core/snapshot";

export const webRhythmTexts = {
  reducing: "Reducing selected browser history locally…",
  reading: "Reading browser history locally…",
  noHistory: "Lioro did not find browser history in that selection.",
  unreadable: "Lioro could not read the browser history in that selection.",
  future: (visits: number) =>
    `${visits} ${visits === 1 ? "visit" : "visits"} dated in the future (a clock set wrong) ${visits === 1 ? "was" : "were"} not counted.`,
  retention: "Retains visits per domain and month only. URLs, page titles, searches, and paths are discarded.",
  // A -wal file that holds pages cannot be applied to a copy read in the page, so a picked one
  // that is not empty earns this sentence too.
  walMissing:
    "The newest visits may be missing: the browser keeps them in a -wal file beside its history until it closes. Close the browser and pick its history again, with that file if it is there.",
} as const;

export function webRhythmSuccessText(result: ImportResult): string {
  const head = `${result.source.recordCount} visits became domain-level rhythm. URLs, titles, and searches were discarded.`;
  return [head, ...result.warnings].join(" ");
}
