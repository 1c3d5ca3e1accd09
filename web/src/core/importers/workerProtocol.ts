import type { TextPlatform } from "../platformTexts";
import type { ImportResult } from "../snapshot";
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
