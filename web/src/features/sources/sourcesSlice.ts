// The sources of the vault: importing an export or a photo selection, forgetting one source or
// everything, and the invitations of sources not yet open.

import { errorText } from "../../core/client";
import { textPlatform, textsFor } from "../../core/platformTexts";
import { isPseudonymKey, newPseudonymKey } from "../../core/pseudonym";
import { forgetSource, mergeImport, type ImportResult, type VaultSnapshot } from "../../core/snapshot";
import type { Kernel } from "../../store/kernel";
import { exportSuccessText, exportTexts } from "./importers/conversationExport";
import { discordSuccessText, discordTexts } from "./importers/discordPackage";
import { isCancelled, readPickedFiles } from "./importers/exportFile";
import { mailSuccessText, mailTexts } from "./importers/mail/mailTexts";
import type { ImportChoices, Importer } from "./importers/workerProtocol";
import { photoSuccessText, photoTexts, reducePhotoSelection } from "./importers/photoRhythm";
import { webRhythmSuccessText, webRhythmTexts } from "./importers/webRhythmTexts";

// fraction is null while the amount of work left is unknown (parsing, reducing); kind names
// the card whose import runs.
export interface ImportProgress {
  kind: string;
  label: string;
  fraction: number | null;
}

export interface SourcesState {
  sourceAwaitingForget: string | null;
  forgettingSource: boolean;
  forgetAllOpen: boolean;
  importProgress: ImportProgress | null;
  // The address the mail card asks about when nothing told which mail is the user's; shown
  // only while the question stands, never kept.
  ownAddressQuestion: string | null;
}

export interface SourcesActions {
  askToForgetSource(id: string): void;
  cancelForgetSource(): void;
  confirmForgetSource(): Promise<void>;
  openForgetAll(): void;
  closeForgetAll(): void;
  confirmForgetAll(): Promise<void>;
  importConversationExport(files: ArrayLike<File>): Promise<void>;
  importDiscordPackage(files: ArrayLike<File>): Promise<void>;
  importPhotoSelection(files: ArrayLike<File>): Promise<void>;
  importBrowserHistory(files: ArrayLike<File>): Promise<void>;
  importMail(files: ArrayLike<File>): Promise<void>;
  answerOwnAddress(isTheirs: boolean): Promise<void>;
  cancelImport(): void;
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
  readingPackageProgress: "Reading that Discord package locally…",
  reducingPackageProgress: "Keeping only what you sent…",
  cancelled: "The import was cancelled. Nothing was saved.",
} as const;

// What each reader of picked files says while it runs and once it is done.
const pickedImports: Record<
  Importer,
  { kind: string; notice: string; reading: string; reducing: string; success: (results: ImportResult[]) => string }
> = {
  export: {
    kind: "chatgpt",
    notice: exportTexts.reading,
    reading: sourcesTexts.readingProgress,
    reducing: sourcesTexts.reducingProgress,
    success: ([result]) => exportSuccessText(result),
  },
  discord: {
    kind: "discord",
    notice: discordTexts.reading,
    reading: sourcesTexts.readingPackageProgress,
    reducing: sourcesTexts.reducingPackageProgress,
    success: ([result]) => discordSuccessText(result),
  },
  // The reader tells no reading from reducing: a file's visits are counted as they are read.
  history: {
    kind: "browser_rhythm",
    notice: webRhythmTexts.reducing,
    reading: webRhythmTexts.reading,
    reducing: webRhythmTexts.reading,
    success: ([result]) => webRhythmSuccessText(result),
  },
  mail: {
    kind: "email",
    notice: mailTexts.notice,
    reading: mailTexts.reading,
    reducing: mailTexts.reducing,
    success: mailSuccessText,
  },
};

// The vault's pseudonym key, or a new one that the import's snapshot will bring in.
function peopleKeyOf(snapshot: VaultSnapshot): string {
  return isPseudonymKey(snapshot.peopleKey) ? snapshot.peopleKey : newPseudonymKey();
}

export function sourcesStart(): SourcesState {
  return { sourceAwaitingForget: null, forgettingSource: false, forgetAllOpen: false, importProgress: null, ownAddressQuestion: null };
}

export function createSourcesActions(kernel: Kernel): SourcesActions {
  const { update, getState, showNotice, now } = kernel;
  // The running import's way out, and the mail files whose owner the card is asking about.
  let running: AbortController | null = null;
  let awaitingOwner: File[] | null = null;

  // A long import shows its progress on the card of its kind and lands whole or not at all;
  // one that asks the user something first saves nothing.
  async function importWithProgress(
    notice: string,
    read: (show: (progress: ImportProgress) => void, signal: AbortSignal) => Promise<{ results: ImportResult[]; successText: string } | null>,
  ): Promise<void> {
    if (kernel.refusedWhileLocked()) return;
    const began = kernel.forgets();
    showNotice("warm", notice);
    const controller = new AbortController();
    running = controller;
    let imported: { results: ImportResult[]; successText: string } | null;
    try {
      imported = await read((progress) => update({ importProgress: progress }), controller.signal);
    } catch (failure) {
      showNotice(isCancelled(failure) ? "warm" : "error", isCancelled(failure) ? sourcesTexts.cancelled : errorText(failure));
      return;
    } finally {
      if (running === controller) running = null;
      update({ importProgress: null });
    }
    if (imported === null) return;
    const { results, successText } = imported;
    await kernel.commitChange(began, (current) => results.reduce((merged, result) => mergeImport(merged, result, now()), current), successText);
    update({ sampleView: false });
  }

  // The files are what the user picked: a conversations.json, the shards of one export, its zip,
  // or every file of its folder; a Discord package's zip or its folder; browser history files.
  // The importer finds what it reads among them.
  function importPicked(importer: Importer, files: ArrayLike<File>, choices: ImportChoices = {}): Promise<void> {
    const texts = pickedImports[importer];
    const picked = Array.from(files);
    return importWithProgress(texts.notice, async (show, signal) => {
      show({ kind: texts.kind, label: texts.reading, fraction: 0 });
      const outcome = await readPickedFiles(
        importer,
        picked,
        now(),
        (progress) =>
          show(
            progress.phase === "reading"
              ? { kind: texts.kind, label: texts.reading, fraction: progress.fraction }
              : { kind: texts.kind, label: texts.reducing, fraction: null },
          ),
        textPlatform(getState().status),
        peopleKeyOf(kernel.storedSnapshot()),
        { choices, signal },
      );
      if (outcome.likelyOwnAddress !== undefined) {
        awaitingOwner = picked;
        update({ ownAddressQuestion: outcome.likelyOwnAddress });
        showNotice("warm", mailTexts.whoseMail);
        return null;
      }
      return { results: outcome.results, successText: texts.success(outcome.results) };
    });
  }

  function importMail(files: ArrayLike<File>): Promise<void> {
    awaitingOwner = null;
    update({ ownAddressQuestion: null });
    return importPicked("mail", files);
  }

  // Yes reads the same files again, keeping the mail sent from that address; no keeps no mail
  // from them, and whatever calendars or address books came with it.
  async function answerOwnAddress(isTheirs: boolean): Promise<void> {
    const address = getState().ownAddressQuestion;
    const asked = awaitingOwner;
    awaitingOwner = null;
    update({ ownAddressQuestion: null });
    if (address === null || asked === null) return;
    await importPicked("mail", asked, { ownAddresses: isTheirs ? [address] : [] });
  }

  function importPhotoSelection(files: ArrayLike<File>): Promise<void> {
    return importWithProgress(photoTexts.reducing, async () => {
      const result = reducePhotoSelection(files, now());
      return { results: [result], successText: photoSuccessText(result) };
    });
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
    importConversationExport: (files) => importPicked("export", files),
    importDiscordPackage: (files) => importPicked("discord", files),
    importPhotoSelection,
    importBrowserHistory: (files) => importPicked("history", files),
    importMail,
    answerOwnAddress,
    cancelImport: () => running?.abort(),
    showGatedNotice: (title) => showNotice("warm", textsFor(getState().status).gatedNotice(title)),
  };
}
