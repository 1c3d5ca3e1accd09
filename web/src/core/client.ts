// The page's only road to the back end. Inside the desktop app the shell injects a bridge
// object before any page script runs; in an ordinary browser there is none and every
// operation answers by itself. The mode is decided at each call, never cached, so the page
// follows whatever the host gives it.

import { createEmptySnapshot, isSnapshotValid, type VaultSnapshot } from "./snapshot";
import { previewStatus, restorePlatformStatus, type PlatformStatus } from "./platformStatus";

export interface HalvoraBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
}

export interface BackendClient {
  getPlatformStatus(): Promise<PlatformStatus>;
  loadVault(): Promise<VaultSnapshot>;
  saveVault(snapshot: VaultSnapshot): Promise<void>;
  forgetVault(): Promise<ForgetOutcome>;
  runLocalPrompt(prompt: string, context: string): Promise<string>;
}

// What a forget left behind: on Linux, where the login keyring was locked, the vault's key stays
// in it until the app finds it unlocked.
export interface ForgetOutcome {
  keyAwaitsUnlock: boolean;
}

export type BridgeHost = { __HALVORA_BRIDGE__?: HalvoraBridge };

export const CLIENT_TEXTS = {
  vaultMismatch: "The local vault did not match Lioro's current privacy contract.",
  invalidUpdate: "Lioro stopped an invalid local-vault update.",
  previewNoModel: "The local model sidecar is not available in browser preview.",
  snag: "Lioro hit a local snag. Nothing was uploaded.",
} as const;

export function errorText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  if (typeof failure === "string") return failure;
  return CLIENT_TEXTS.snag;
}

// One preview store per page window, made empty the first time it is needed and kept for
// as long as that window lives; a reload gives a fresh window and so an empty store.
const previewStores = new WeakMap<object, { snapshot: VaultSnapshot }>();

function previewStore(win: object, now: () => Date): { snapshot: VaultSnapshot } {
  let store = previewStores.get(win);
  if (!store) {
    store = { snapshot: createEmptySnapshot(now()) };
    previewStores.set(win, store);
  }
  return store;
}

export function createBackendClient(
  win: BridgeHost = window as unknown as BridgeHost,
  options: { now?: () => Date } = {},
): BackendClient {
  const now = options.now ?? (() => new Date());
  const bridge = (): HalvoraBridge | undefined => win.__HALVORA_BRIDGE__ ?? undefined;

  return {
    async getPlatformStatus() {
      const native = bridge();
      if (!native) return previewStatus();
      return restorePlatformStatus(await native.invoke("platform_status", {}));
    },

    async loadVault() {
      const native = bridge();
      if (!native) return previewStore(win, now).snapshot;
      const answer = await native.invoke("load_vault", {});
      if (answer === null) return createEmptySnapshot(now());
      if (!isSnapshotValid(answer)) throw new Error(CLIENT_TEXTS.vaultMismatch);
      return answer;
    },

    async saveVault(snapshot) {
      if (!isSnapshotValid(snapshot)) throw new Error(CLIENT_TEXTS.invalidUpdate);
      const native = bridge();
      if (!native) {
        previewStore(win, now).snapshot = snapshot;
        return;
      }
      await native.invoke("save_vault", { snapshot });
    },

    async forgetVault() {
      const native = bridge();
      if (!native) {
        previewStore(win, now).snapshot = createEmptySnapshot(now());
        return { keyAwaitsUnlock: false };
      }
      const answer = await native.invoke("forget_vault", {});
      return { keyAwaitsUnlock: (answer as { keyAwaitsUnlock?: unknown } | null)?.keyAwaitsUnlock === true };
    },

    async runLocalPrompt(prompt, context) {
      const native = bridge();
      if (!native) throw new Error(CLIENT_TEXTS.previewNoModel);
      const reply = await native.invoke("run_local_prompt", { prompt, context });
      // Anything but text would show as "[object Object]" in the thread; say it plainly.
      if (typeof reply !== "string") throw new Error(CLIENT_TEXTS.snag);
      return reply;
    },
  };
}
