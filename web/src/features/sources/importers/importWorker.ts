// Finds, reads, parses and reduces an export off the page's thread: JSON.parse of 150 MB
// blocks for seconds, and only the small import result comes back.

import { importExportFiles } from "./exportImport";
import type { WorkerReply, WorkerRequest } from "./workerProtocol";

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<WorkerRequest>) => void) | null;
  postMessage(message: WorkerReply): void;
  close(): void;
};

scope.onmessage = async (event) => {
  const { files, now, platform } = event.data;
  try {
    const result = await importExportFiles(
      files,
      new Date(now),
      (progress) => scope.postMessage({ type: "progress", progress }),
      platform,
    );
    scope.postMessage({ type: "done", result });
    scope.close();
  } catch (failure) {
    scope.postMessage({ type: "failed", message: failure instanceof Error ? failure.message : String(failure) });
  }
};
