// What every feature of the page shares: one state object, its subscribers, the notice, the
// platform status, and the one road a change takes to the vault. The screens read the state
// through useSyncExternalStore and change it only through actions; every change replaces the
// state object so React sees a new snapshot.
//
// Each feature's slice adds its own members to PageState and PageActions (by declaring them
// into this module) and builds its actions over the kernel; page/pageStore.ts puts the slices
// together. So this floor knows no feature, and every feature reads the whole page's state.

import { errorText, type BackendClient, type ForgetOutcome } from "../core/client";
import { isModelReady, type PlatformStatus } from "../core/platformStatus";
import { textsFor } from "../core/platformTexts";
import { createEmptySnapshot, type VaultSnapshot } from "../core/snapshot";
import { restoreVault, type VaultView } from "../core/vaultView";
import { createChangeQueue } from "./changeQueue";

export type View = "lioro" | "sources" | "people" | "models";
export type NoticeTone = "safe" | "warm" | "error";
// The id grows with every notice, so a notice that replaces one with the same text still
// renders as new.
export interface Notice {
  id: number;
  tone: NoticeTone;
  text: string;
}

// The screens read the vault only through its restored view; the stored snapshot itself stays
// inside the kernel, where changes are computed from it.
export interface PageState {
  view: View;
  vault: VaultView;
  status: PlatformStatus | null;
  loading: boolean;
  notice: Notice | null;
  sampleView: boolean;
  // True when start-up could not adopt the stored vault: the empty snapshot in memory is not
  // what is on disk, so saving it would silently replace the user's vault. Saves are refused
  // until "Forget everything" clears the vault on purpose.
  vaultLocked: boolean;
}

export interface KernelActions {
  setView(view: View): void;
  dismissNotice(): void;
  showNotice(tone: NoticeTone, text: string): void;
  hideSampleView(): void;
  refreshStatus(): Promise<void>;
}

export interface PageActions extends KernelActions {
  start(): Promise<void>;
}

export interface PageStore {
  getState(): PageState;
  subscribe(listener: () => void): () => void;
  actions: PageActions;
  // The snapshot as stored, with every member it was loaded with: what the next change starts from.
  storedSnapshot(): VaultSnapshot;
}

// The members the kernel itself keeps; a slice brings the rest.
export type KernelState = Pick<
  PageState,
  "view" | "vault" | "status" | "loading" | "notice" | "sampleView" | "vaultLocked"
>;
export type SliceState = Omit<PageState, keyof KernelState>;

export const kernelTexts = {
  vaultLocked:
    "Lioro could not finish opening your stored vault, so it left it untouched. Forget everything to start fresh.",
  keyAwaitsUnlock: "Its key is removed from your login keyring once the keyring is unlocked.",
} as const;

export interface Kernel {
  client: BackendClient;
  now(): Date;
  getState(): PageState;
  update(patch: Partial<PageState> | ((s: PageState) => Partial<PageState>)): void;
  subscribe(listener: () => void): () => void;
  showNotice(tone: NoticeTone, text: string): void;
  storedSnapshot(): VaultSnapshot;
  // The state members that make `snapshot` the one the page stands on.
  adopt(snapshot: VaultSnapshot): Partial<PageState>;
  // True, after saying why, when the vault may not be changed now.
  refusedWhileLocked(): boolean;
  // How many times the whole vault was forgotten; a change remembers the count it began under.
  forgets(): number;
  // Stores the snapshot `compute` makes from the current one, in its turn, unless the vault
  // was forgotten since `began`. It never throws: the outcome is the notice.
  commitChange(began: number, compute: (current: VaultSnapshot) => VaultSnapshot, successText: string): Promise<void>;
  // Clears the vault, in its turn among the changes; every change begun before is dropped.
  forgetEverything(): Promise<void>;
  actions: KernelActions;
}

export interface KernelOptions {
  now?: () => Date;
}

export function createKernel(client: BackendClient, slices: SliceState, options: KernelOptions = {}): Kernel {
  const now = options.now ?? (() => new Date());
  let nextNoticeId = 1;
  let stored = createEmptySnapshot(now());
  let forgets = 0;
  let state: PageState = {
    view: "lioro",
    vault: restoreVault(stored),
    status: null,
    loading: true,
    notice: null,
    sampleView: true,
    vaultLocked: false,
    ...slices,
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

  function refusedWhileLocked(): boolean {
    if (state.vaultLocked) showNotice("error", kernelTexts.vaultLocked);
    return state.vaultLocked;
  }

  // The one way a change reaches the vault.
  async function commitSnapshot(next: VaultSnapshot, successText: string): Promise<void> {
    if (refusedWhileLocked()) return;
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

  function forgetEverything(): Promise<void> {
    return queue.run(async () => {
      let outcome: ForgetOutcome;
      try {
        outcome = await client.forgetVault();
      } catch (failure) {
        showNotice("error", errorText(failure));
        return;
      }
      forgets++;
      update({ ...adopt(createEmptySnapshot(now())), sampleView: false, vaultLocked: false });
      const forgotten = textsFor(state.status).vaultForgotten;
      showNotice("safe", outcome.keyAwaitsUnlock ? `${forgotten} ${kernelTexts.keyAwaitsUnlock}` : forgotten);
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

  return {
    client,
    now,
    getState: () => state,
    update,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    showNotice,
    storedSnapshot: () => stored,
    adopt,
    refusedWhileLocked,
    forgets: () => forgets,
    commitChange,
    forgetEverything,
    actions: {
      setView: (view) => update({ view }),
      dismissNotice: () => update({ notice: null }),
      showNotice,
      hideSampleView: () => update({ sampleView: false }),
      refreshStatus,
    },
  };
}
