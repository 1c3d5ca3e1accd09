// The built page in a real Chromium, walked with the keyboard alone: the skip link comes first,
// focus lands on something useful whenever the control that held it goes away, and every notice
// is spoken once by the one live region that was there from the start.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { openPreview } from "../support/preview.mjs";
import { smallExport } from "../support/smallExport.mjs";

// Counts the frames painted while focus rests on the body, so a landing that comes a frame late
// is caught as surely as one that never comes.
function watchBodyFocus() {
  window.bodyFocusFrames = 0;
  const sample = () => {
    if (document.readyState !== "loading" && document.activeElement === document.body) window.bodyFocusFrames++;
    requestAnimationFrame(sample);
  };
  requestAnimationFrame(sample);
}

// The role and accessible name of the focused element, as far as these controls need.
function focused(page) {
  return page.evaluate(() => {
    const el = document.activeElement;
    const implicit = { A: "link", BUTTON: "button", H1: "heading", H2: "heading", MAIN: "main", PROGRESS: "progressbar" };
    const role = el.getAttribute("role") ?? implicit[el.tagName] ?? el.tagName.toLowerCase();
    const name = (el.getAttribute("aria-label") ?? el.textContent).trim();
    const card = el.closest("article")?.querySelector("h3")?.textContent ?? null;
    return { role, name, card };
  });
}

const card = (page, title) => page.getByRole("article", { name: title });
const liveText = (page) => page.locator("[data-notice-live]").textContent();

// Presses Enter on a control the way a keyboard user reaches it: focused, then the key.
async function enter(locator) {
  await locator.focus();
  await locator.page().keyboard.press("Enter");
}

// Each flow takes away the control that held focus; `lands` is where focus must go instead.
// They run in order on one page, each from the state the one before left.
const flows = [
  {
    name: "Open Context",
    run: (page) => enter(page.getByRole("button", { name: "Open Context" }).first()),
    lands: { role: "heading", name: "Context", card: null },
  },
  {
    name: "the notice's Dismiss",
    run: async (page) => {
      await enter(card(page, "Email & calendar").getByRole("button", { name: "See PC gate" }));
      await page.locator(".notice").waitFor();
      await enter(page.getByRole("button", { name: "Dismiss" }));
    },
    lands: { role: "heading", name: "Context", card: null },
  },
  {
    name: "removing the Sample view pill",
    run: (page) => enter(page.getByRole("button", { name: "Sample view" })),
    lands: { role: "heading", name: "Context", card: null },
  },
  {
    name: "the end of an import",
    run: async (page, file) => {
      const chooser = page.waitForEvent("filechooser");
      await enter(card(page, "Private ChatGPT").getByRole("button", { name: "Choose conversations.json" }));
      await (await chooser).setFiles(file);
      await page.locator(".notice.safe").waitFor();
    },
    lands: { role: "button", name: "Disconnect & forget", card: "Private ChatGPT" },
  },
  {
    name: "Disconnect & forget",
    run: async (page) => {
      await enter(card(page, "Private ChatGPT").getByRole("button", { name: "Disconnect & forget" }));
      const dialog = page.getByRole("dialog");
      await dialog.waitFor();
      assert.equal((await focused(page)).name, "Keep it", "the dialog opens on the safe choice");
      await page.keyboard.press("Tab");
      await page.keyboard.press("Enter");
      await dialog.waitFor({ state: "detached" });
      await page.locator(".notice.safe").waitFor();
    },
    lands: { role: "button", name: "Choose conversations.json", card: "Private ChatGPT" },
  },
];

describe("the page with the keyboard alone", () => {
  let preview;
  let folder;
  let exportFile;
  before(async () => {
    preview = await openPreview(undefined, { init: watchBodyFocus });
    folder = mkdtempSync(join(tmpdir(), "halvora-keyboard-"));
    exportFile = join(folder, "conversations.json");
    writeFileSync(exportFile, smallExport.text);
  });
  after(async () => {
    await preview?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it("has the notices' live region in the page, empty, before any notice", async () => {
    const region = preview.page.locator("[data-notice-live]");
    assert.equal(await region.getAttribute("role"), "status");
    assert.equal(await region.getAttribute("aria-live"), "polite");
    assert.equal(await region.textContent(), "");
  });

  it("makes the skip link the first stop, seen while focused, and moves focus into the content", async () => {
    const { page } = preview;
    await page.keyboard.press("Tab");
    assert.deepEqual(await focused(page), { role: "link", name: "Skip to content", card: null });
    const box = await page.evaluate(() => document.activeElement.getBoundingClientRect().width);
    assert.ok(box > 40, "the focused skip link is drawn at its full size");
    await page.keyboard.press("Enter");
    assert.equal(await page.evaluate(() => document.activeElement.closest("main")?.id), "workspace");
    await page.keyboard.press("Tab");
    const next = await page.evaluate(() => document.activeElement.closest("main, nav")?.tagName);
    assert.equal(next, "MAIN", "the next stop is in the content, not back in the navigation");
  });

  for (const flow of flows) {
    it(`lands focus on something useful after ${flow.name}`, async () => {
      const { page } = preview;
      await page.evaluate(() => (window.bodyFocusFrames = 0));
      await flow.run(page, exportFile);
      assert.deepEqual(await focused(page), flow.lands);
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      assert.equal(await page.evaluate(() => window.bodyFocusFrames), 0, "focus rested on the body");

      // The notice, if the flow raised one, is in the one live region once and nowhere else spoken.
      const notice = page.locator(".notice p");
      if ((await notice.count()) === 1) {
        const text = await notice.textContent();
        assert.equal(await liveText(page), text);
        const spoken = await page.evaluate(
          (said) =>
            [...document.querySelectorAll("[role=status], [role=alert], [aria-live]")].filter((region) =>
              region.textContent.includes(said),
            ).length,
          text,
        );
        assert.equal(spoken, 1, `"${text}" is in more than one live region`);
      }
    });
  }

  it("ran without errors or policy violations", () => {
    assert.deepEqual(preview.problems, []);
  });
});
