// The one page store, reached from any component; state is read through useSyncExternalStore
// so every immutable update re-renders exactly the components that read it.

import { createContext, useContext, useSyncExternalStore } from "react";
import type { PageActions, PageState, PageStore } from "../core/page/pageStore";

export const PageStoreContext = createContext<PageStore | null>(null);

function useStore(): PageStore {
  const store = useContext(PageStoreContext);
  if (!store) throw new Error("A page component was rendered outside the page store.");
  return store;
}

export function usePageState(): PageState {
  const store = useStore();
  return useSyncExternalStore(store.subscribe, store.getState);
}

export function usePageActions(): PageActions {
  return useStore().actions;
}

// The hidden choosers live once in the frame; the Context screen asks them to open.
export interface Choosers {
  chooseExport(): void;
  chooseExportFolder(): void;
  choosePhotoFolder(): void;
}

export const ChoosersContext = createContext<Choosers>({
  chooseExport: () => undefined,
  chooseExportFolder: () => undefined,
  choosePhotoFolder: () => undefined,
});

export function useChoosers(): Choosers {
  return useContext(ChoosersContext);
}
