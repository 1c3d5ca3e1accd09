// The importers that run over picked files, by name, so the worker and the page's own thread
// choose them alike.

import { importDiscordFiles } from "./discordImport";
import { importExportFiles, type ExportProgress } from "./exportImport";
import { keyFindings } from "./keyFindings";
import type { Importer } from "./workerProtocol";
import type { TextPlatform } from "../../../core/platformTexts";
import type { ImportResult } from "../../../core/snapshot";

// The history reader brings the domain list and the SQLite engine, which outweigh the rest of
// the worker: fetched only when a history import runs.
const importBrowserHistory: typeof importDiscordFiles = async (files, now, onProgress) =>
  (await import("./webRhythmImport")).importBrowserHistory(files, now, onProgress);

const importers = { export: importExportFiles, discord: importDiscordFiles, history: importBrowserHistory };

// The people an import finds are kept under pseudonyms of `peopleKey`, the vault's key; with
// none, they are dropped here.
export async function importFiles(
  importer: Importer,
  files: readonly File[],
  now: Date,
  onProgress: (progress: ExportProgress) => void,
  platform: TextPlatform,
  peopleKey?: string,
): Promise<ImportResult> {
  return keyFindings(await importers[importer](files, now, onProgress, platform), peopleKey);
}
