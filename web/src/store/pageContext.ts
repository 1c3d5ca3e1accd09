// The one page store, reached from any component. The store tells every subscriber of every
// change, so each component subscribes to the part of the state it reads: it re-renders only
// when that part changes, and a keystroke in the composer leaves the sidebar alone.

import { createContext, useContext, useRef, useSyncExternalStore } from "react";
import type { PageActions, PageState, PageStore } from "./kernel";

export const PageStoreContext = createContext<PageStore | null>(null);

function useStore(): PageStore {
  const store = useContext(PageStoreContext);
  if (!store) throw new Error("A page component was rendered outside the page store.");
  return store;
}

// Equal when the same value, or when two objects or lists hold the same values.
function shallowEqual(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  const keys = Object.keys(left);
  if (keys.length !== Object.keys(right).length) return false;
  return keys.every((key) => Object.hasOwn(right, key) && Object.is(left[key], right[key]));
}

interface Selection<T> {
  state: PageState;
  select: (state: PageState) => T;
  selected: T;
}

/**
 * The part of the page state that `select` picks, such as `(s) => s.view`. A selection equal
 * member by member to the last one is given back as that same last one: useSyncExternalStore
 * re-renders whenever it sees a new reference, and would loop forever on a selector that builds
 * a new object on each call. So a selector may build one object or list of members of the state
 * (or of values made from them), but not objects nested inside it.
 */
export function usePageSelector<T>(select: (state: PageState) => T): T {
  const store = useStore();
  const last = useRef<Selection<T> | null>(null);
  const selection = () => {
    const state = store.getState();
    const previous = last.current;
    if (previous && previous.state === state && previous.select === select) return previous.selected;
    const fresh = select(state);
    const selected = previous && shallowEqual(previous.selected, fresh) ? previous.selected : fresh;
    last.current = { state, select, selected };
    return selected;
  };
  return useSyncExternalStore(store.subscribe, selection);
}

// Several members of the page state at once, as a component destructures them.
export function usePageFields<K extends keyof PageState>(...keys: K[]): Pick<PageState, K> {
  return usePageSelector((state) => {
    const fields = {} as Pick<PageState, K>;
    for (const key of keys) fields[key] = state[key];
    return fields;
  });
}

export function usePageActions(): PageActions {
  return useStore().actions;
}
