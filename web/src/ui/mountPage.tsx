import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import type { PageStore } from "../core/page/pageStore";
import { App } from "./App";
import { PageStoreContext } from "./pageContext";

export function mountPage(store: PageStore): void {
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <PageStoreContext.Provider value={store}>
        <App />
      </PageStoreContext.Provider>
    </StrictMode>,
  );
}
