import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { createBackendClient } from "./core/client";
import { createPageStore } from "./core/page/pageStore";
import { App } from "./ui/App";
import { PageStoreContext } from "./ui/pageContext";
import "./ui/styles.css";

const store = createPageStore(createBackendClient());

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <PageStoreContext.Provider value={store}>
      <App />
    </PageStoreContext.Provider>
  </StrictMode>,
);

void store.actions.start();
// Coming back to the window is when a user has likely just started their model service.
window.addEventListener("focus", () => void store.actions.refreshStatus());
