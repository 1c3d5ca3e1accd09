import type { TextPlatform } from "../../../core/platformTexts";
import type { ImportResult } from "../../../core/snapshot";
import type { ExportProgress } from "./exportImport";

// Which reader the worker runs over the picked files.
export type Importer = "export" | "discord" | "history";

export interface WorkerRequest {
  importer: Importer;
  files: readonly File[];
  now: string;
  platform: TextPlatform;
  peopleKey?: string;
}

export type WorkerReply =
  | { type: "progress"; progress: ExportProgress }
  | { type: "done"; result: ImportResult }
  | { type: "failed"; message: string };
