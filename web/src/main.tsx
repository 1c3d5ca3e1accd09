import { createBackendClient } from "./core/client";
import { createPageStore } from "./page/pageStore";
import "./ui/palette.css";
import "./ui/dark.css";
import "./ui/base.css";
import "./ui/surfaces.css";

// Start-up's requests leave for the host first; the interface (React and the screens, most of
// the page's code) is fetched and parsed while the host reads the vault. Start-up is marked
// finished only once both are done: the host may answer before the interface is on the page.
const store = createPageStore(createBackendClient(), { root: null });
const started = store.actions.start();
// Coming back to the window is when a user has likely just started their model service.
window.addEventListener("focus", () => void store.actions.refreshStatus());

const { mountPage } = await import("./frame/mountPage");
mountPage(store);
await started;
document.documentElement.setAttribute("data-startup", "done");
