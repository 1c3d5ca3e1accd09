// One walk through every screen of the preview, each state reached from the one before it in a
// single page: the four screens, a thread long enough to scroll, the rhythm cards with their month
// bars, the people an import suggests with their charts and the form that adds someone, and both
// confirmation dialogs.
import { mkdtempSync, rmSync, utimesSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { chooseFiles, nav } from "./preview.mjs";
import { onePixelPng } from "./onePixelPng.mjs";

const inRepo = (path) => fileURLToPath(new URL(`../../../${path}`, import.meta.url));
// Real browsers' history files, beside the checkout.
const historyFiles = ["History", "places.sqlite"].map((name) => inRepo(`../shared/fixtures/browser-history/${name}`));
// An invented export whose user messages name people, some often enough to be suggested.
const peopleExport = inRepo("web/bench/fixtures/people/conversations.json");
// Pictures of several months, one of them quiet, for bars of different heights.
const pictureMonths = ["2026-07-15", "2026-08-14", "2026-08-16", "2026-10-15", "2026-10-16", "2026-10-17"];

/** A folder of pictures for the walk's photo rhythm; `remove()` when done. */
export function pictureFolder() {
  const folder = mkdtempSync(join(tmpdir(), "halvora-walk-"));
  pictureMonths.forEach((day, i) => {
    const file = join(folder, `beach-${i}.png`);
    writeFileSync(file, onePixelPng);
    utimesSync(file, new Date(`${day}T12:00:00Z`), new Date(`${day}T12:00:00Z`));
  });
  return { folder, remove: () => rmSync(folder, { recursive: true, force: true }) };
}

/**
 * The file choosers the walk picks from: the card and its button a person presses, and the
 * page's input behind them (data-chooser) for a driver that cannot show a chooser.
 */
export const choosers = {
  photos: { card: "Photo rhythm", button: "Choose a photo folder", input: "photos", folder: true },
  history: { card: "Web rhythm", button: "Choose history files", input: "history" },
  export: { card: "Private ChatGPT", button: "Choose conversations.json", input: "export" },
};

/**
 * What a walk does to the page, in Playwright's preview: `show(label, heading)` opens a screen
 * and waits for a heading of it, `send(text)` sends a message, `choose(chooser, files)` picks
 * files (a folder's path for a folder chooser), `press(button, card?)`, `until(check)` waits for
 * a function run in the page, and `waitFor(css)`, `waitForHeading(name)` and
 * `waitForDialog(name)` wait for what they name. The real app's is desktopWalker.mjs.
 */
export function previewWalker(page) {
  const heading = (name) => page.getByRole("heading", { name, exact: true });
  return {
    async show(label, name) {
      await nav(page, label).click();
      await heading(name).waitFor();
    },
    async send(text) {
      const composer = page.getByRole("textbox", { name: "Message Lioro" });
      await composer.fill(text);
      await composer.press("Enter");
    },
    choose: ({ card, button }, files) =>
      chooseFiles(page, page.getByRole("article", { name: card }).getByRole("button", { name: button }), files),
    press: (name, card) => (card ? page.getByRole("article", { name: card }) : page).getByRole("button", { name }).click(),
    until: (check) => page.waitForFunction(check),
    waitFor: (css) => page.locator(css).first().waitFor(),
    waitForHeading: (name) => heading(name).waitFor(),
    waitForDialog: (name) => page.getByRole("dialog", { name }).waitFor(),
  };
}

/** The states in walking order; `reach(walker, pictures)` leads from the one before. */
export const walkStates = [
  { name: "chat", reach: (walk) => walk.show("Lioro", "Your life can stay close.") },
  { name: "context", reach: (walk) => walk.show("Context", "Nothing follows you in.") },
  { name: "people", reach: (walk) => walk.show("Connections", "Maya") },
  { name: "models", reach: (walk) => walk.show("Models", "A model that lives here.") },
  {
    name: "long chat thread",
    async reach(walk) {
      await walk.show("Lioro", "Your life can stay close.");
      for (let i = 0; i < 8; i += 1) await walk.send(`message ${i}`);
      // Long enough to scroll, and scrolled (smoothly) to its latest turn.
      await walk.until(() => {
        const thread = document.querySelector(".chat-thread");
        return thread.scrollHeight > thread.clientHeight && thread.scrollTop >= thread.scrollHeight - thread.clientHeight - 1;
      });
    },
  },
  {
    name: "rhythm cards, connected, with their month bars",
    async reach(walk, pictures) {
      await walk.show("Context", "Nothing follows you in.");
      await walk.choose(choosers.photos, pictures);
      await walk.choose(choosers.history, historyFiles);
      for (const kind of ["photos", "browser_rhythm"]) await walk.waitFor(`.source-card[data-source-kind='${kind}'] figure [role=img]`);
    },
  },
  {
    name: "suggested people, with the form that adds someone",
    async reach(walk) {
      await walk.choose(choosers.export, [peopleExport]);
      await walk.waitFor(".notice.safe");
      await walk.show("Connections", "Suggestions");
      await walk.press("Add someone");
      await walk.waitForHeading("Add someone");
      await walk.waitFor(".suggestion-card .rhythm-chart");
    },
  },
  {
    name: "forget-source dialog",
    async reach(walk) {
      await walk.show("Context", "Nothing follows you in.");
      await walk.press("Disconnect & forget", "Photo rhythm");
      await walk.waitForDialog("Forget this source?");
    },
  },
  {
    name: "forget-everything dialog",
    async reach(walk) {
      await walk.press("Keep it");
      await walk.press("Forget local vault");
      await walk.waitForDialog("Forget the whole local vault?");
    },
  },
];

/** The state's name as a screenshot's file name. */
export const shotName = (state) => state.name.split(",")[0].replaceAll(" ", "-");

// A bridge that never answers holds the page at its launch screen.
export function silentBridge() {
  window.__HALVORA_BRIDGE__ = { invoke: () => new Promise(() => undefined) };
}
