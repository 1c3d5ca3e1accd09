// The whole road from a picked file to an import result, shared by the worker and by the
// main-thread fallback so both give the same result and the same failures.

import { EXPORT_SIZE_LIMIT, exportTexts, readConversationExport } from "./conversationExport";
import { readFileText } from "./exportText";
import type { ImportResult } from "../snapshot";

export type ExportProgress = { phase: "reading"; fraction: number } | { phase: "reducing" };

export function checkExportSize(file: Blob): void {
  if (file.size > EXPORT_SIZE_LIMIT) throw new Error(exportTexts.tooLarge);
}

export async function importExportFile(
  file: Blob,
  now: Date,
  onProgress: (progress: ExportProgress) => void,
): Promise<ImportResult> {
  checkExportSize(file);
  const text = await readFileText(file, (fraction) => onProgress({ phase: "reading", fraction }));
  onProgress({ phase: "reducing" });
  // A parse failure surfaces the JSON reader's own message, as a plain Error.
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (failure) {
    throw new Error(failure instanceof Error ? failure.message : String(failure));
  }
  return readConversationExport(value, now);
}
