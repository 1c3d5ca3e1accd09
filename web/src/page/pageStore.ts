// The page's store: the kernel with every feature's slice, and start-up, which reaches them all.

import { errorText, type BackendClient } from "../core/client";
import { chatStart, createChatActions, greetedOn } from "../features/chat/chatSlice";
import { createPeopleActions, peopleStart } from "../features/people/peopleSlice";
import { createSourcesActions, sourcesStart } from "../features/sources/sourcesSlice";
import { createKernel, type PageActions, type PageStore } from "../store/kernel";

export interface PageStoreOptions {
  now?: () => Date;
  // Where start-up marks itself finished; the desktop launcher waits for data-startup="done".
  root?: HTMLElement | null;
}

export function createPageStore(client: BackendClient, options: PageStoreOptions = {}): PageStore {
  const root =
    options.root !== undefined
      ? options.root
      : typeof document !== "undefined"
        ? document.documentElement
        : null;
  const kernel = createKernel(client, { ...sourcesStart(), ...peopleStart(), ...chatStart() }, options);
  const { update, showNotice } = kernel;

  async function runStart(): Promise<void> {
    update({ loading: true });
    const statusRequest = client.getPlatformStatus();
    const vaultRequest = client.loadVault();
    try {
      const [status, snapshot] = await Promise.all([statusRequest, vaultRequest]);
      update((s) => ({
        status,
        ...kernel.adopt(snapshot),
        sampleView: snapshot.people.length === 0 && snapshot.sources.length === 0,
        turns: greetedOn(s.turns, status),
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

  let started: Promise<void> | null = null;
  const actions: PageActions = {
    start() {
      // Start-up runs once per page, even when a development re-render asks twice.
      started ??= runStart();
      return started;
    },
    ...kernel.actions,
    ...createSourcesActions(kernel),
    ...createPeopleActions(kernel),
    ...createChatActions(kernel),
  };

  return {
    getState: kernel.getState,
    subscribe: kernel.subscribe,
    actions,
    storedSnapshot: kernel.storedSnapshot,
  };
}
