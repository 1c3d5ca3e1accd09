// A real page store, started against a client that answers from memory, for component tests.
import type { BackendClient } from "../core/client";
import { createPageStore } from "../page/pageStore";
import type { PageStore } from "../store/kernel";
import { previewStatus, type PlatformStatus } from "../core/platformStatus";
import { createEmptySnapshot, type VaultSnapshot } from "../core/snapshot";

// A null status makes the status request fail, as a start-up without the back end's answer.
export async function startedStore({
  status = previewStatus(),
  snapshot = createEmptySnapshot(new Date()),
}: { status?: PlatformStatus | null; snapshot?: unknown } = {}): Promise<PageStore> {
  const client: BackendClient = {
    getPlatformStatus: () => (status ? Promise.resolve(status) : Promise.reject("Lioro could not read the PC status.")),
    loadVault: () => Promise.resolve(snapshot as VaultSnapshot),
    saveVault: () => Promise.resolve(),
    forgetVault: () => Promise.resolve({ keyAwaitsUnlock: false }),
    runLocalPrompt: () => Promise.resolve(""),
  };
  const store = createPageStore(client, { root: null });
  await store.actions.start();
  return store;
}
