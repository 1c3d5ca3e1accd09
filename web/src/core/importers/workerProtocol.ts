import type { ImportResult } from "../snapshot";
import type { ExportProgress } from "./exportImport";

export interface WorkerRequest {
  files: readonly File[];
  now: string;
}

export type WorkerReply =
  | { type: "progress"; progress: ExportProgress }
  | { type: "done"; result: ImportResult }
  | { type: "failed"; message: string };
