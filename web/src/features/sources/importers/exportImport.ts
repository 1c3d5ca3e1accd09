// The whole road from the picked files to an import result, shared by the worker and by the
// main-thread fallback so both give the same result and the same failures.

import { createExportReader, type ExportReader } from "./conversationExport";
import { findExportParts, type ExportPart } from "./exportParts";
import { createArraySplitter, NotSplittable } from "./jsonArraySplitter";
import { loadEnglishNames } from "../../../core/peopleFinder/englishNames";
import type { TextPlatform } from "../../../core/platformTexts";
import type { ImportResult } from "../../../core/snapshot";

export type ExportProgress = { phase: "reading"; fraction: number } | { phase: "reducing" };

// Reports bytes read out of `total` as a rising fraction. One step per percent is all a
// progress bar can show; more only costs re-renders.
export function readingProgress(total: number, onProgress: (progress: ExportProgress) => void): (bytes: number) => void {
  let shown = -1;
  return (bytes) => {
    const fraction = total > 0 ? Math.min(bytes / total, 1) : 1;
    if (fraction <= shown || (fraction < 1 && fraction - shown < 0.01)) return;
    shown = fraction;
    onProgress({ phase: "reading", fraction });
  };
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

// Reads one conversations file an element at a time: each conversation is decoded, parsed and
// reduced as soon as its last byte arrives, so the file's text and parsed value are never held
// whole, and parsing runs while the rest is still being read. A lone byte-order mark inside the
// text is kept, as the whole text's parser would meet it.
async function readByConversation(part: ExportPart, reader: ExportReader, onBytes: (bytes: number) => void) {
  const decoder = new TextDecoder("utf-8", { ignoreBOM: true });
  const splitter = createArraySplitter((bytes) => {
    let conversation: unknown;
    try {
      conversation = JSON.parse(decoder.decode(bytes));
    } catch {
      throw new NotSplittable();
    }
    reader.addConversation(conversation);
  });
  let read = 0;
  await part.stream((chunk) => {
    splitter.push(chunk);
    read += chunk.length;
    onBytes(read);
  });
  splitter.end();
}

// The conversations files are read and reduced one after the other, so at most one file's
// conversation is held at a time, however many shards the export has. A file that is not a
// plain array of conversations is read again whole, so its failure is the parser's own message
// or the reader's sentence, as it always was.
export async function importExportFiles(
  files: readonly File[],
  now: Date,
  onProgress: (progress: ExportProgress) => void,
  platform: TextPlatform = "preview",
): Promise<ImportResult> {
  const parts = await findExportParts(files);
  const total = parts.reduce((sum, part) => sum + part.size, 0);
  // Progress covers the whole export.
  const reportRead = readingProgress(total, onProgress);
  const reader = createExportReader(now, platform, await loadEnglishNames());
  let readBefore = 0;
  for (const part of parts) {
    const restore = reader.checkpoint();
    try {
      await readByConversation(part, reader, (bytes) => reportRead(readBefore + bytes));
    } catch (failure) {
      if (!(failure instanceof NotSplittable)) throw failure;
      restore();
      reader.add(parseJson(await part.read((bytes) => reportRead(readBefore + bytes))));
    }
    readBefore += part.size;
  }
  onProgress({ phase: "reducing" });
  return reader.finish();
}
