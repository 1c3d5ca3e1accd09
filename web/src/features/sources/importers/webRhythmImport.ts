// The history import as the page runs it: the picked files' bytes, the SQLite engine fetched
// only now, and the reduction.

import type { ImportResult } from "../../../core/snapshot";
import { loadSqlEngine } from "./historyDatabase";
import { reduceBrowserHistory, type WebRhythmProgress } from "./webRhythm";

export async function importBrowserHistory(
  files: readonly File[],
  now: Date,
  onProgress: (progress: WebRhythmProgress) => void,
): Promise<ImportResult> {
  const engine = await loadSqlEngine();
  const picked = await Promise.all(files.map(async (file) => ({ name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) })));
  return reduceBrowserHistory(picked, engine, now, onProgress);
}
