// Runs an export import in a module worker so the page stays responsive; where workers are
// missing (jsdom) or the worker cannot start, the same steps run on the page's thread.

import { checkExportSize, importExportFile, type ExportProgress } from "./exportImport";
import type { WorkerReply, WorkerRequest } from "./workerProtocol";
import type { ImportResult } from "../snapshot";
import { CLIENT_TEXTS } from "../client";

export type { ExportProgress } from "./exportImport";

class WorkerUnavailable extends Error {}

function importInWorker(
  file: File,
  now: Date,
  onProgress: (progress: ExportProgress) => void,
): Promise<ImportResult> {
  return new Promise((resolve, reject) => {
    let worker: Worker;
    try {
      worker = new Worker(new URL("./importWorker.ts", import.meta.url), { type: "module" });
    } catch {
      reject(new WorkerUnavailable());
      return;
    }
    let answered = false;
    let heardFrom = false;
    const finish = () => {
      answered = true;
      worker.terminate();
    };
    worker.onmessage = (event: MessageEvent<WorkerReply>) => {
      const reply = event.data;
      heardFrom = true;
      if (reply.type === "progress") {
        onProgress(reply.progress);
      } else if (reply.type === "done") {
        // The worker closes itself, freeing its large heap on its own thread.
        answered = true;
        resolve(reply.result);
      } else {
        finish();
        reject(new Error(reply.message));
      }
    };
    // A worker that fails to load (blocked script, missing file) never answers; the page's
    // thread then does the work itself. One that dies mid-way (out of memory) is a failure.
    worker.onerror = (event) => {
      event.preventDefault();
      if (answered) return;
      finish();
      reject(heardFrom ? new Error(CLIENT_TEXTS.snag) : new WorkerUnavailable());
    };
    const request: WorkerRequest = { file, now: now.toISOString() };
    worker.postMessage(request);
  });
}

export async function readExportFile(
  file: File,
  now: Date,
  onProgress: (progress: ExportProgress) => void,
): Promise<ImportResult> {
  // Refuse an oversized file before any worker or read starts.
  checkExportSize(file);
  if (typeof Worker === "function") {
    try {
      return await importInWorker(file, now, onProgress);
    } catch (failure) {
      if (!(failure instanceof WorkerUnavailable)) throw failure;
    }
  }
  return importExportFile(file, now, onProgress);
}
