// The whole road from the picked files to an import result, shared by the worker and by the
// main-thread fallback so both give the same result and the same failures.

import { createExportReader } from "./conversationExport";
import { findExportParts } from "./exportParts";
import type { TextPlatform } from "../platformTexts";
import type { ImportResult } from "../snapshot";

export type ExportProgress = { phase: "reading"; fraction: number } | { phase: "reducing" };

// A parse failure surfaces the JSON reader's own message. The text lives only in this frame,
// so its hundreds of megabytes can be collected while the parsed value is reduced.
function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch (failure) {
    throw new Error(failure instanceof Error ? failure.message : String(failure));
  }
}

// The conversations files are read, parsed and reduced one after the other, so at most one
// file's text or parsed value is held at a time, however many shards the export has.
export async function importExportFiles(
  files: readonly File[],
  now: Date,
  onProgress: (progress: ExportProgress) => void,
  platform: TextPlatform = "preview",
): Promise<ImportResult> {
  const parts = await findExportParts(files);
  const total = parts.reduce((sum, part) => sum + part.size, 0);
  // Progress covers the whole export. One step per percent is all a progress bar can show;
  // more only costs re-renders.
  let shown = -1;
  const reportRead = (bytes: number) => {
    const fraction = total > 0 ? Math.min(bytes / total, 1) : 1;
    if (fraction < 1 && fraction - shown < 0.01) return;
    shown = fraction;
    onProgress({ phase: "reading", fraction });
  };
  const reader = createExportReader(now, platform);
  let readBefore = 0;
  for (const [index, part] of parts.entries()) {
    const value = parseJson(await part.read((bytes) => reportRead(readBefore + bytes)));
    readBefore += part.size;
    if (index === parts.length - 1) onProgress({ phase: "reducing" });
    reader.add(value);
  }
  return reader.finish();
}
