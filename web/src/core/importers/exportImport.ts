// The whole road from a picked file to an import result, shared by the worker and by the
// main-thread fallback so both give the same result and the same failures.

import { EXPORT_SIZE_LIMIT, exportTexts, readConversationExport } from "./conversationExport";
import { readFileText } from "./exportText";
import type { ImportResult } from "../snapshot";

export type ExportProgress = { phase: "reading"; fraction: number } | { phase: "reducing" };

export function checkExportSize(file: Blob): void {
  if (file.size > EXPORT_SIZE_LIMIT) throw new Error(exportTexts.tooLarge);
}

// A parse failure surfaces the JSON reader's own message. The text lives only in this frame,
// so its hundreds of megabytes can be collected while the parsed value is reduced.
function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch (failure) {
    throw new Error(failure instanceof Error ? failure.message : String(failure));
  }
}

export async function importExportFile(
  file: Blob,
  now: Date,
  onProgress: (progress: ExportProgress) => void,
): Promise<ImportResult> {
  checkExportSize(file);
  // One step per percent is all a progress bar can show; more only costs re-renders.
  let shown = -1;
  const value = parseJson(
    await readFileText(file, (fraction) => {
      if (fraction < 1 && fraction - shown < 0.01) return;
      shown = fraction;
      onProgress({ phase: "reading", fraction });
    }),
  );
  onProgress({ phase: "reducing" });
  return readConversationExport(value, now);
}
