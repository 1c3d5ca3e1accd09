import type { TextPlatform } from "../../../core/platformTexts";
import type { ImportResult } from "../../../core/snapshot";
import type { ExportProgress } from "./exportImport";

// Which reader the worker runs over the picked files.
export type Importer = "export" | "discord" | "history" | "mail";

// What the user told the mail reader: the addresses they confirmed as theirs, or, with an
// empty list, that the one offered is not.
export interface ImportChoices {
  ownAddresses?: readonly string[];
}

// An import gives one result per source it fills (mail and calendars are two), or, when it
// cannot tell which mail is the user's, the address it would ask them about.
export interface ImportOutcome {
  results: ImportResult[];
  likelyOwnAddress?: string;
}

export interface WorkerRequest {
  importer: Importer;
  files: readonly File[];
  now: string;
  platform: TextPlatform;
  peopleKey?: string;
  choices: ImportChoices;
}

export type WorkerReply =
  | { type: "progress"; progress: ExportProgress }
  | { type: "done"; outcome: ImportOutcome }
  | { type: "failed"; message: string };
