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

async function showScreen(page, label, heading) {
  await nav(page, label).click();
  await page.getByRole("heading", { name: heading, exact: true }).waitFor();
}

/** The states in walking order; `reach(page, pictures)` leads from the one before. */
export const walkStates = [
  { name: "chat", reach: (page) => showScreen(page, "Lioro", "Your life can stay close.") },
  { name: "context", reach: (page) => showScreen(page, "Context", "Nothing follows you in.") },
  { name: "people", reach: (page) => showScreen(page, "Connections", "Maya") },
  { name: "models", reach: (page) => showScreen(page, "Models", "A model that lives here.") },
  {
    name: "long chat thread",
    async reach(page) {
      await showScreen(page, "Lioro", "Your life can stay close.");
      const composer = page.getByRole("textbox", { name: "Message Lioro" });
      for (let i = 0; i < 8; i += 1) {
        await composer.fill(`message ${i}`);
        await composer.press("Enter");
      }
      await page.waitForFunction(() => {
        const thread = document.querySelector(".chat-thread");
        return thread.scrollHeight > thread.clientHeight;
      });
    },
  },
  {
    name: "rhythm cards, connected, with their month bars",
    async reach(page, pictures) {
      await showScreen(page, "Context", "Nothing follows you in.");
      const photos = page.getByRole("article", { name: "Photo rhythm" });
      await chooseFiles(page, photos.getByRole("button", { name: "Choose a photo folder" }), pictures);
      const web = page.getByRole("article", { name: "Web rhythm" });
      await chooseFiles(page, web.getByRole("button", { name: "Choose history files" }), historyFiles);
      for (const card of [photos, web]) await card.getByRole("figure").getByRole("img").waitFor();
    },
  },
  {
    name: "suggested people, with the form that adds someone",
    async reach(page) {
      const chatgpt = page.getByRole("article", { name: "Private ChatGPT" });
      await chooseFiles(page, chatgpt.getByRole("button", { name: "Choose conversations.json" }), peopleExport);
      await page.locator(".notice.safe").waitFor();
      await showScreen(page, "Connections", "Suggestions");
      await page.getByRole("button", { name: "Add someone" }).click();
      await page.getByRole("heading", { name: "Add someone" }).waitFor();
      await page.locator(".suggestion-card .rhythm-chart").first().waitFor();
    },
  },
  {
    name: "forget-source dialog",
    async reach(page) {
      await showScreen(page, "Context", "Nothing follows you in.");
      const card = page.getByRole("article", { name: "Photo rhythm" });
      await card.getByRole("button", { name: "Disconnect & forget" }).click();
      await page.getByRole("dialog", { name: "Forget this source?" }).waitFor();
    },
  },
  {
    name: "forget-everything dialog",
    async reach(page) {
      await page.getByRole("button", { name: "Keep it" }).click();
      await page.getByRole("button", { name: "Forget local vault" }).click();
      await page.getByRole("dialog", { name: "Forget the whole local vault?" }).waitFor();
    },
  },
];

/** The state's name as a screenshot's file name. */
export const shotName = (state) => state.name.split(",")[0].replaceAll(" ", "-");

// A bridge that never answers holds the page at its launch screen.
export function silentBridge() {
  window.__HALVORA_BRIDGE__ = { invoke: () => new Promise(() => undefined) };
}
