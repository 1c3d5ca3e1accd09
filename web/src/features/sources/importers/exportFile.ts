// Runs an import of picked files (an export, a Discord package, browser history) in a module
// worker so the page stays responsive; where workers are missing (jsdom) or the worker cannot
// start, the same steps run on the page's thread.

import type { ExportProgress } from "./exportImport";
import { importFiles } from "./importFiles";
import type { Importer, WorkerReply, WorkerRequest } from "./workerProtocol";
import type { ImportResult } from "../../../core/snapshot";
import type { TextPlatform } from "../../../core/platformTexts";
import { CLIENT_TEXTS } from "../../../core/client";

export type { ExportProgress } from "./exportImport";

class WorkerUnavailable extends Error {}

function importInWorker(
  importer: Importer,
  files: readonly File[],
  now: Date,
  onProgress: (progress: ExportProgress) => void,
  platform: TextPlatform,
  peopleKey: string | undefined,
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
    const request: WorkerRequest = { importer, files, now: now.toISOString(), platform, peopleKey };
    worker.postMessage(request);
  });
}

// The files are handed over as picked (a File crosses to the worker without a copy); the
// worker finds what it reads among them and refuses an oversized part before reading it.
export async function readPickedFiles(
  importer: Importer,
  files: readonly File[],
  now: Date,
  onProgress: (progress: ExportProgress) => void,
  platform: TextPlatform = "preview",
  peopleKey?: string,
): Promise<ImportResult> {
  if (typeof Worker === "function") {
    try {
      return await importInWorker(importer, files, now, onProgress, platform, peopleKey);
    } catch (failure) {
      if (!(failure instanceof WorkerUnavailable)) throw failure;
    }
  }
  return importFiles(importer, files, now, onProgress, platform, peopleKey);
}
