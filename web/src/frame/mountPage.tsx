import { StrictMode } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import type { PageStore } from "../store/kernel";
// The frame's sheet before the screens' own, which may refine it.
import "./frame.css";
import { App } from "./App";
// High contrast refines every screen's own sheet, so it comes after them all.
import "../ui/highContrast.css";
import { PageStoreContext } from "../store/pageContext";
import { followContrastPreference } from "./contrastPreference";

// The first render is committed before this returns, so the interface is on the page once the
// caller goes on.
export function mountPage(store: PageStore): void {
  followContrastPreference(document.documentElement, matchMedia("(prefers-contrast: more)"));
  const root = createRoot(document.getElementById("root")!);
  flushSync(() =>
    root.render(
      <StrictMode>
        <PageStoreContext.Provider value={store}>
          <App />
        </PageStoreContext.Provider>
      </StrictMode>,
    ),
  );
}
