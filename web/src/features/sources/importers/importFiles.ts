// The importers that run over picked files, by name, so the worker and the page's own thread
// choose them alike.

import { importDiscordFiles } from "./discordImport";
import { importExportFiles, type ExportProgress } from "./exportImport";
import { keyFindings } from "./keyFindings";
import type { ImportChoices, ImportOutcome, Importer } from "./workerProtocol";
import type { TextPlatform } from "../../../core/platformTexts";
import type { ImportResult } from "../../../core/snapshot";

type ImporterRun = (
  files: readonly File[],
  now: Date,
  onProgress: (progress: ExportProgress) => void,
  platform: TextPlatform,
  choices: ImportChoices,
  signal?: AbortSignal,
) => Promise<ImportResult | ImportOutcome>;

// The history reader brings the domain list and the SQLite engine, which outweigh the rest of
// the worker: fetched only when a history import runs.
const importBrowserHistory: ImporterRun = async (files, now, onProgress) =>
  (await import("./webRhythmImport")).importBrowserHistory(files, now, onProgress);

// The mail door brings its MIME and calendar parsers; fetched only when a mail import runs, so
// that every other import's worker starts without them.
const importMailFiles: ImporterRun = async (...args) => (await import("./mail/mailImport")).importMailFiles(...args);

const importers: Record<Importer, ImporterRun> = {
  export: importExportFiles,
  discord: importDiscordFiles,
  history: importBrowserHistory,
  mail: importMailFiles,
};

function isOutcome(value: ImportResult | ImportOutcome): value is ImportOutcome {
  return Array.isArray((value as ImportOutcome).results);
}

// The people an import finds are kept under pseudonyms of `peopleKey`, the vault's key; with
// none, they are dropped here.
export async function importFiles(
  importer: Importer,
  files: readonly File[],
  now: Date,
  onProgress: (progress: ExportProgress) => void,
  platform: TextPlatform,
  peopleKey?: string,
  choices: ImportChoices = {},
  signal?: AbortSignal,
): Promise<ImportOutcome> {
  const read = await importers[importer](files, now, onProgress, platform, choices, signal);
  const outcome = isOutcome(read) ? read : { results: [read] };
  const results = await Promise.all(outcome.results.map((result) => keyFindings(result, peopleKey)));
  return { ...outcome, results };
}
