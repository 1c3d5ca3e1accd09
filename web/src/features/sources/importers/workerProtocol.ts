import type { TextPlatform } from "../../../core/platformTexts";
import type { ImportResult } from "../../../core/snapshot";
import type { ExportProgress } from "./exportImport";

export interface WorkerRequest {
  files: readonly File[];
  now: string;
  platform: TextPlatform;
}

export type WorkerReply =
  | { type: "progress"; progress: ExportProgress }
  | { type: "done"; result: ImportResult }
  | { type: "failed"; message: string };
