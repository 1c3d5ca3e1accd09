// The sources of the vault: importing an export or a photo selection, forgetting one source or
// everything, and the invitations of sources not yet open.

import { errorText } from "../../core/client";
import { textPlatform, textsFor } from "../../core/platformTexts";
import { forgetSource, mergeImport, type ImportResult } from "../../core/snapshot";
import type { Kernel } from "../../store/kernel";
import { exportSuccessText, exportTexts } from "./importers/conversationExport";
import { readExportFiles } from "./importers/exportFile";
import { photoSuccessText, photoTexts, reducePhotoSelection } from "./importers/photoRhythm";

// fraction is null while the amount of work left is unknown (parsing, reducing).
export interface ImportProgress {
  label: string;
  fraction: number | null;
}

export interface SourcesState {
  sourceAwaitingForget: string | null;
  forgettingSource: boolean;
  forgetAllOpen: boolean;
  importProgress: ImportProgress | null;
}

export interface SourcesActions {
  askToForgetSource(id: string): void;
  cancelForgetSource(): void;
  confirmForgetSource(): Promise<void>;
  openForgetAll(): void;
  closeForgetAll(): void;
  confirmForgetAll(): Promise<void>;
  importConversationExport(files: ArrayLike<File>): Promise<void>;
  importPhotoSelection(files: ArrayLike<File>): Promise<void>;
  showGatedNotice(title: string): void;
}

declare module "../../store/kernel" {
  interface PageState extends SourcesState {}
  interface PageActions extends SourcesActions {}
}

export const sourcesTexts = {
  sourceForgotten: "That source and its derived local documents were forgotten.",
  readingProgress: "Reading that export locally…",
  reducingProgress: "Keeping only what you wrote…",
} as const;

export function sourcesStart(): SourcesState {
  return { sourceAwaitingForget: null, forgettingSource: false, forgetAllOpen: false, importProgress: null };
}

export function createSourcesActions(kernel: Kernel): SourcesActions {
  const { update, getState, showNotice, now } = kernel;

  // The files are what the user picked: a conversations.json, the shards of one export, its zip,
  // or every file of its folder. The importer finds the conversations among them.
  async function importConversationExport(files: ArrayLike<File>): Promise<void> {
    if (kernel.refusedWhileLocked()) return;
    const began = kernel.forgets();
    showNotice("warm", exportTexts.reading);
    let result: ImportResult;
    try {
      update({ importProgress: { label: sourcesTexts.readingProgress, fraction: 0 } });
      result = await readExportFiles(
        Array.from(files),
        now(),
        (progress) => {
          update({
            importProgress:
              progress.phase === "reading"
                ? { label: sourcesTexts.readingProgress, fraction: progress.fraction }
                : { label: sourcesTexts.reducingProgress, fraction: null },
          });
        },
        textPlatform(getState().status),
      );
    } catch (failure) {
      showNotice("error", errorText(failure));
      return;
    } finally {
      update({ importProgress: null });
    }
    await kernel.commitChange(began, (current) => mergeImport(current, result, now()), exportSuccessText(result));
    update({ sampleView: false });
  }

  async function importPhotoSelection(files: ArrayLike<File>): Promise<void> {
    if (kernel.refusedWhileLocked()) return;
    const began = kernel.forgets();
    showNotice("warm", photoTexts.reducing);
    let result: ImportResult;
    try {
      result = reducePhotoSelection(files, now());
    } catch (failure) {
      showNotice("error", errorText(failure));
      return;
    }
    await kernel.commitChange(began, (current) => mergeImport(current, result, now()), photoSuccessText(result));
    update({ sampleView: false });
  }

  async function confirmForgetSource(): Promise<void> {
    const { sourceAwaitingForget: sourceId, forgettingSource } = getState();
    if (sourceId === null || forgettingSource) return;
    update({ forgettingSource: true });
    await kernel.commitChange(
      kernel.forgets(),
      (current) => forgetSource(current, sourceId, now()),
      sourcesTexts.sourceForgotten,
    );
    update({ forgettingSource: false, sourceAwaitingForget: null });
  }

  async function confirmForgetAll(): Promise<void> {
    await kernel.forgetEverything();
    update({ forgetAllOpen: false });
  }

  return {
    askToForgetSource: (id) => update({ sourceAwaitingForget: id }),
    cancelForgetSource() {
      // The dialog stays while its save runs; closing it then would hide the outcome's context.
      if (!getState().forgettingSource) update({ sourceAwaitingForget: null });
    },
    confirmForgetSource,
    openForgetAll: () => update({ forgetAllOpen: true }),
    closeForgetAll: () => update({ forgetAllOpen: false }),
    confirmForgetAll,
    importConversationExport,
    importPhotoSelection,
    showGatedNotice: (title) => showNotice("warm", textsFor(getState().status).gatedNotice(title)),
  };
}
