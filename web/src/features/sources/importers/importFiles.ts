// The importers that run over picked files, by name, so the worker and the page's own thread
// choose them alike.

import { importDiscordFiles } from "./discordImport";
import { importExportFiles, type ExportProgress } from "./exportImport";
import type { Importer } from "./workerProtocol";
import type { TextPlatform } from "../../../core/platformTexts";
import type { ImportResult } from "../../../core/snapshot";

const importers = { export: importExportFiles, discord: importDiscordFiles };

export function importFiles(
  importer: Importer,
  files: readonly File[],
  now: Date,
  onProgress: (progress: ExportProgress) => void,
  platform: TextPlatform,
): Promise<ImportResult> {
  return importers[importer](files, now, onProgress, platform);
}
