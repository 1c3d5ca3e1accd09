// Finds, reads, parses and reduces an export, a Discord package, browser history or mail off the
// page's thread: JSON.parse of 150 MB, or a million history rows, blocks for seconds, and only
// the small import outcome comes back.

import { importFiles } from "./importFiles";
import type { WorkerReply, WorkerRequest } from "./workerProtocol";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<WorkerRequest>) => void) | null;
  postMessage(message: WorkerReply): void;
  close(): void;
};

scope.onmessage = async (event) => {
  const { importer, files, now, platform, peopleKey, choices } = event.data;
  try {
    const outcome = await importFiles(
      importer,
      files,
      new Date(now),
      (progress) => scope.postMessage({ type: "progress", progress }),
      platform,
      peopleKey,
      choices,
    );
    scope.postMessage({ type: "done", outcome });
    scope.close();
  } catch (failure) {
    scope.postMessage({ type: "failed", message: failure instanceof Error ? failure.message : String(failure) });
  }
};
