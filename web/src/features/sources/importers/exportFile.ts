// Runs an import of picked files (an export, a Discord package, browser history, mail) in a module
// worker so the page stays responsive; where workers are missing (jsdom) or the worker cannot
// start, the same steps run on the page's thread.

import type { ExportProgress } from "./exportImport";
import { importFiles } from "./importFiles";
import type { ImportChoices, ImportOutcome, Importer, WorkerReply, WorkerRequest } from "./workerProtocol";
import type { TextPlatform } from "../../../core/platformTexts";
import { CLIENT_TEXTS } from "../../../core/client";

export type { ExportProgress } from "./exportImport";

class WorkerUnavailable extends Error {}

// What a cancelled import fails with, wherever it ran.
export function cancelled(): DOMException {
  return new DOMException("The import was cancelled.", "AbortError");
}

export function isCancelled(failure: unknown): boolean {
  return failure instanceof DOMException && failure.name === "AbortError";
}

interface PickedRun {
  importer: Importer;
  files: readonly File[];
  now: Date;
  onProgress: (progress: ExportProgress) => void;
  platform: TextPlatform;
  peopleKey: string | undefined;
  choices: ImportChoices;
  signal: AbortSignal | undefined;
}

function importInWorker(run: PickedRun): Promise<ImportOutcome> {
  const { importer, files, now, onProgress, platform, peopleKey, choices, signal } = run;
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
      signal?.removeEventListener("abort", stop);
      worker.terminate();
    };
    // Cancelling ends the worker where it stands: nothing it read reaches the page.
    function stop() {
      if (answered) return;
      finish();
      reject(cancelled());
    }
    signal?.addEventListener("abort", stop);
    worker.onmessage = (event: MessageEvent<WorkerReply>) => {
      const reply = event.data;
      heardFrom = true;
      if (answered) return;
      if (reply.type === "progress") {
        onProgress(reply.progress);
      } else if (reply.type === "done") {
        // The worker closes itself, freeing its large heap on its own thread.
        answered = true;
        signal?.removeEventListener("abort", stop);
        resolve(reply.outcome);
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
    if (signal?.aborted) return stop();
    const request: WorkerRequest = { importer, files, now: now.toISOString(), platform, peopleKey, choices };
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
  { choices = {}, signal }: { choices?: ImportChoices; signal?: AbortSignal } = {},
): Promise<ImportOutcome> {
  const run = { importer, files, now, onProgress, platform, peopleKey, choices, signal };
  if (typeof Worker === "function") {
    try {
      return await importInWorker(run);
    } catch (failure) {
      if (!(failure instanceof WorkerUnavailable)) throw failure;
    }
  }
  if (signal?.aborted) throw cancelled();
  return importFiles(importer, files, now, onProgress, platform, peopleKey, choices, signal);
}
