// Page state in one place. The screens read it through useSyncExternalStore and change it only
// through these actions; every change replaces the state object so React sees a new snapshot.

import { errorText, type BackendClient } from "../core/client";
import { contextDigest, texts as chatTexts } from "../features/chat/chat";
import { isModelReady, type PlatformStatus } from "../core/platformStatus";
import { textPlatform, textsFor } from "../core/platformTexts";
import {
  createEmptySnapshot,
  forgetSource,
  mergeImport,
  type ImportResult,
  type VaultSnapshot,
} from "../core/snapshot";
import { exportSuccessText, exportTexts } from "../features/sources/importers/conversationExport";
import { readExportFiles } from "../features/sources/importers/exportFile";
import { photoSuccessText, photoTexts, reducePhotoSelection } from "../features/sources/importers/photoRhythm";
import { restoreVault, type VaultView } from "../core/vaultView";
import { createChangeQueue } from "../store/changeQueue";

export type View = "lioro" | "sources" | "people" | "models";
export type NoticeTone = "safe" | "warm" | "error";
// The id grows with every notice, so a notice that replaces one with the same text still
// renders as new.
export interface Notice {
  id: number;
  tone: NoticeTone;
  text: string;
}
export interface Turn {
  id: number;
  role: "lioro" | "user";
  text: string;
}
// fraction is null while the amount of work left is unknown (parsing, reducing).
export interface ImportProgress {
  label: string;
  fraction: number | null;
}

// The screens read the vault only through its restored view; the stored snapshot itself stays
// inside the store, where changes are computed from it.
export interface PageState {
  view: View;
  vault: VaultView;
  status: PlatformStatus | null;
  loading: boolean;
  notice: Notice | null;
  sampleView: boolean;
  selectedPersonId: string | null;
  sourceAwaitingForget: string | null;
  forgettingSource: boolean;
  forgetAllOpen: boolean;
  importProgress: ImportProgress | null;
  chatInput: string;
  sending: boolean;
  turns: Turn[];
  // True when start-up could not adopt the stored vault: the empty snapshot in memory is not
  // what is on disk, so saving it would silently replace the user's vault. Saves are refused
  // until "Forget everything" clears the vault on purpose.
  vaultLocked: boolean;
}

export interface PageActions {
  start(): Promise<void>;
  setView(view: View): void;
  dismissNotice(): void;
  showNotice(tone: NoticeTone, text: string): void;
  hideSampleView(): void;
  selectPerson(id: string): void;
  askToForgetSource(id: string): void;
  cancelForgetSource(): void;
  confirmForgetSource(): Promise<void>;
  openForgetAll(): void;
  closeForgetAll(): void;
  confirmForgetAll(): Promise<void>;
  importConversationExport(files: ArrayLike<File>): Promise<void>;
  importPhotoSelection(files: ArrayLike<File>): Promise<void>;
  setChatInput(text: string): void;
  send(text?: string): Promise<void>;
  showGatedNotice(title: string): void;
  refreshStatus(): Promise<void>;
}

export interface PageStore {
  getState(): PageState;
  subscribe(listener: () => void): () => void;
  actions: PageActions;
  // The snapshot as stored, with every member it was loaded with: what the next change starts from.
  storedSnapshot(): VaultSnapshot;
}

export const pageTexts = {
  sourceForgotten: "That source and its derived local documents were forgotten.",
  vaultLocked:
    "Lioro could not finish opening your stored vault, so it left it untouched. Forget everything to start fresh.",
  readingProgress: "Reading that export locally…",
  reducingProgress: "Keeping only what you wrote…",
} as const;

export interface PageStoreOptions {
  now?: () => Date;
  // Where start-up marks itself finished; the desktop launcher waits for data-startup="done".
  root?: HTMLElement | null;
}

export function createPageStore(client: BackendClient, options: PageStoreOptions = {}): PageStore {
  const now = options.now ?? (() => new Date());
  const root =
    options.root !== undefined
      ? options.root
      : typeof document !== "undefined"
        ? document.documentElement
        : null;

  let nextNoticeId = 1;
  let nextTurnId = 2;
  let stored = createEmptySnapshot(now());
  // Counts the times the whole vault was forgotten. A change remembers the count it began
  // under; one that began before a forget is never stored after it.
  let forgets = 0;
  let state: PageState = {
    view: "lioro",
    vault: restoreVault(stored),
    status: null,
    loading: true,
    notice: null,
    sampleView: true,
    selectedPersonId: null,
    sourceAwaitingForget: null,
    forgettingSource: false,
    forgetAllOpen: false,
    importProgress: null,
    chatInput: "",
    sending: false,
    // Greeted in the preview's words until the status tells which platform this is.
    turns: [{ id: 1, role: "lioro", text: textsFor(null).greeting }],
    vaultLocked: false,
  };
  const listeners = new Set<() => void>();
  const queue = createChangeQueue();

  function update(patch: Partial<PageState> | ((s: PageState) => Partial<PageState>)): void {
    const changes = typeof patch === "function" ? patch(state) : patch;
    state = { ...state, ...changes };
    for (const listener of [...listeners]) listener();
  }

  function adopt(snapshot: VaultSnapshot): Partial<PageState> {
    stored = snapshot;
    return { vault: restoreVault(snapshot) };
  }

  function showNotice(tone: NoticeTone, text: string): void {
    update({ notice: { id: nextNoticeId++, tone, text } });
  }

  function appendTurn(role: Turn["role"], text: string): void {
    update((s) => ({ turns: [...s.turns, { id: nextTurnId++, role, text }] }));
  }

  // The one way a change reaches the vault. It never throws: the outcome is the notice.
  async function commitSnapshot(next: VaultSnapshot, successText: string): Promise<void> {
    if (state.vaultLocked) {
      showNotice("error", pageTexts.vaultLocked);
      return;
    }
    try {
      await client.saveVault(next);
    } catch (failure) {
      showNotice("error", errorText(failure));
      return;
    }
    update(adopt(next));
    showNotice("safe", successText);
  }

  // Vault changes run one at a time and each computes its snapshot from the current one when
  // its turn comes. A change that began before "Forget everything" is dropped: an export still
  // being read when the user forgot must not bring its text back into a new vault.
  function commitChange(
    began: number,
    compute: (current: VaultSnapshot) => VaultSnapshot,
    successText: string,
  ): Promise<void> {
    return queue.run(async () => {
      if (began !== forgets) return;
      await commitSnapshot(compute(stored), successText);
    });
  }

  // A model service started after the page, or too slow to answer at launch, is found the next
  // time the page looks: before a message is answered, and when the window regains focus. One
  // request at a time; a failed one leaves the last status standing.
  let statusRefresh: Promise<void> | null = null;
  function refreshStatus(): Promise<void> {
    if (state.loading || isModelReady(state.status)) return Promise.resolve();
    statusRefresh ??= client
      .getPlatformStatus()
      .then(
        (status) => update({ status }),
        () => undefined,
      )
      .finally(() => {
        statusRefresh = null;
      });
    return statusRefresh;
  }

  let started: Promise<void> | null = null;
  async function runStart(): Promise<void> {
    update({ loading: true });
    const statusRequest = client.getPlatformStatus();
    const vaultRequest = client.loadVault();
    try {
      const [status, snapshot] = await Promise.all([statusRequest, vaultRequest]);
      update((s) => ({
        status,
        ...adopt(snapshot),
        sampleView: snapshot.people.length === 0 && snapshot.sources.length === 0,
        turns: s.turns.map((turn) => (turn.id === 1 ? { ...turn, text: textsFor(status).greeting } : turn)),
      }));
    } catch (failure) {
      update({ vaultLocked: true });
      showNotice("error", errorText(failure));
      // When the failure was the status alone and the vault turns out to be empty, there is
      // nothing on disk to protect, so changes may go ahead.
      vaultRequest.then(
        (stored) => {
          const empty =
            stored.sources.length === 0 && stored.documents.length === 0 && stored.people.length === 0;
          if (empty) update({ vaultLocked: false });
        },
        () => undefined,
      );
    }
    statusRequest.catch(() => undefined);
    update({ loading: false });
    root?.setAttribute("data-startup", "done");
  }

  // The files are what the user picked: a conversations.json, the shards of one export, its zip,
  // or every file of its folder. The importer finds the conversations among them.
  async function importConversationExport(files: ArrayLike<File>): Promise<void> {
    if (state.vaultLocked) {
      showNotice("error", pageTexts.vaultLocked);
      return;
    }
    const began = forgets;
    showNotice("warm", exportTexts.reading);
    let result: ImportResult;
    try {
      update({ importProgress: { label: pageTexts.readingProgress, fraction: 0 } });
      result = await readExportFiles(
        Array.from(files),
        now(),
        (progress) => {
          update({
            importProgress:
              progress.phase === "reading"
                ? { label: pageTexts.readingProgress, fraction: progress.fraction }
                : { label: pageTexts.reducingProgress, fraction: null },
          });
        },
        textPlatform(state.status),
      );
    } catch (failure) {
      showNotice("error", errorText(failure));
      return;
    } finally {
      update({ importProgress: null });
    }
    await commitChange(began, (current) => mergeImport(current, result, now()), exportSuccessText(result));
    update({ sampleView: false });
  }

  async function importPhotoSelection(files: ArrayLike<File>): Promise<void> {
    if (state.vaultLocked) {
      showNotice("error", pageTexts.vaultLocked);
      return;
    }
    const began = forgets;
    showNotice("warm", photoTexts.reducing);
    let result: ImportResult;
    try {
      result = reducePhotoSelection(files, now());
    } catch (failure) {
      showNotice("error", errorText(failure));
      return;
    }
    await commitChange(began, (current) => mergeImport(current, result, now()), photoSuccessText(result));
    update({ sampleView: false });
  }

  async function confirmForgetSource(): Promise<void> {
    const sourceId = state.sourceAwaitingForget;
    if (sourceId === null || state.forgettingSource) return;
    update({ forgettingSource: true });
    await commitChange(forgets, (current) => forgetSource(current, sourceId, now()), pageTexts.sourceForgotten);
    update({ forgettingSource: false, sourceAwaitingForget: null });
  }

  async function confirmForgetAll(): Promise<void> {
    await queue.run(async () => {
      try {
        await client.forgetVault();
      } catch (failure) {
        showNotice("error", errorText(failure));
        return;
      }
      forgets++;
      update({ ...adopt(createEmptySnapshot(now())), sampleView: false, vaultLocked: false });
      showNotice("safe", textsFor(state.status).vaultForgotten);
    });
    update({ forgetAllOpen: false });
  }

  async function send(text?: string): Promise<void> {
    if (state.sending) return;
    const message = (text ?? state.chatInput).trim();
    if (message === "") return;
    update({ chatInput: "", sending: true });
    appendTurn("user", message);
    await refreshStatus();
    if (!isModelReady(state.status)) {
      appendTurn("lioro", chatTexts.noModelReply);
      update({ sending: false });
      return;
    }
    try {
      const reply = await client.runLocalPrompt(message, contextDigest(state.vault.documents));
      appendTurn("lioro", reply);
    } catch (failure) {
      appendTurn("lioro", errorText(failure));
    }
    update({ sending: false });
  }

  const actions: PageActions = {
    start() {
      // Start-up runs once per page, even when a development re-render asks twice.
      started ??= runStart();
      return started;
    },
    setView: (view) => update({ view }),
    dismissNotice: () => update({ notice: null }),
    showNotice,
    hideSampleView: () => update({ sampleView: false }),
    selectPerson: (id) => update({ selectedPersonId: id }),
    askToForgetSource: (id) => update({ sourceAwaitingForget: id }),
    cancelForgetSource() {
      // The dialog stays while its save runs; closing it then would hide the outcome's context.
      if (!state.forgettingSource) update({ sourceAwaitingForget: null });
    },
    confirmForgetSource,
    openForgetAll: () => update({ forgetAllOpen: true }),
    closeForgetAll: () => update({ forgetAllOpen: false }),
    confirmForgetAll,
    importConversationExport,
    importPhotoSelection,
    setChatInput: (text) => update({ chatInput: text }),
    send,
    showGatedNotice: (title) => showNotice("warm", textsFor(state.status).gatedNotice(title)),
    refreshStatus,
  };

  return {
    getState: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    actions,
    storedSnapshot: () => stored,
  };
}
