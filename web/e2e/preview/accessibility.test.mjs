// axe-core's WCAG 2.0 / 2.1 A and AA rules over every screen, the rhythm cards' bars, both
// confirmation dialogs and a chat thread long enough to scroll, at both window sizes, in the
// built page under the app's own policy; with them, the contrast axe leaves undecided (text over
// gradients, placeholders) and the focus ring of every Tab stop.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, utimesSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, it } from "node:test";
import { axeSource, axeViolations, wcagTags } from "../support/axe.mjs";
import { measureContrast } from "../support/contrast.mjs";
import { chooseFiles, nav, openPreview, viewports } from "../support/preview.mjs";
import { onePixelPng } from "../support/onePixelPng.mjs";

// Real browsers' history files, beside the checkout.
const historyFiles = ["History", "places.sqlite"].map((name) =>
  fileURLToPath(new URL(`../../../../shared/fixtures/browser-history/${name}`, import.meta.url)),
);
// Pictures of several months, one of them quiet, for bars of different heights.
const pictureMonths = ["2026-07-15", "2026-08-14", "2026-08-16", "2026-10-15", "2026-10-16", "2026-10-17"];

async function showScreen(page, label, heading) {
  await nav(page, label).click();
  await page.getByRole("heading", { name: heading, exact: true }).waitFor();
}

// Each state is reached from the one before it in a single page, so the table reads as a walk.
const states = [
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
    async reach(page, folder) {
      await showScreen(page, "Context", "Nothing follows you in.");
      const photos = page.getByRole("article", { name: "Photo rhythm" });
      await chooseFiles(page, photos.getByRole("button", { name: "Choose a photo folder" }), folder);
      const web = page.getByRole("article", { name: "Web rhythm" });
      await chooseFiles(page, web.getByRole("button", { name: "Choose history files" }), historyFiles);
      for (const card of [photos, web]) await card.getByRole("figure").getByRole("img").waitFor();
    },
  },
  {
    name: "forget-source dialog",
    async reach(page) {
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

async function violations(page) {
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(axeSource);
  return page.evaluate(axeViolations, wcagTags);
}

function textFaults(texts) {
  return texts.map(
    (text) => `color-contrast at ${text.where} "${text.text}": ${text.fg} on ${text.bg} is ${text.ratio.toFixed(2)}:1, below ${text.need}:1`,
  );
}

// Walks the Tab order once round; each stop's ring must be solid, at least 2 px, and 3:1 against
// what surrounds it.
async function ringFaults(page) {
  const faults = [];
  await page.evaluate(() => delete window.firstTabStop);
  for (let step = 0; step < 120; step += 1) {
    await page.keyboard.press("Tab");
    const roundDone = await page.evaluate(() => {
      const stop = document.activeElement;
      if (stop === document.body) return false;
      if (window.firstTabStop === stop) return true;
      window.firstTabStop ??= stop;
      return false;
    });
    if (roundDone) return faults;
    const { ring } = await page.evaluate(measureContrast, { texts: false });
    if (ring && (ring.style !== "solid" || ring.width < 2 || ring.ratio < 3)) {
      faults.push(`focus ring at "${ring.where}": ${ring.style} ${ring.width}px, ${ring.ratio.toFixed(2)}:1 against its surroundings`);
    }
  }
  return [...faults, "the Tab order never came round to its first stop"];
}

for (const viewport of viewports) {
  describe(`WCAG 2.1 AA at ${viewport.name}`, () => {
    let preview;
    let folder;
    before(async () => {
      preview = await openPreview(viewport);
      folder = mkdtempSync(join(tmpdir(), "halvora-axe-"));
      pictureMonths.forEach((day, i) => {
        const file = join(folder, `beach-${i}.png`);
        writeFileSync(file, onePixelPng);
        utimesSync(file, new Date(`${day}T12:00:00Z`), new Date(`${day}T12:00:00Z`));
      });
    });
    after(async () => {
      await preview?.close();
      if (folder) rmSync(folder, { recursive: true, force: true });
    });

    for (const state of states) {
      it(`finds no violation in the ${state.name}`, async () => {
        const { page } = preview;
        await state.reach(page, folder);
        await page.waitForTimeout(300); // let the entrance settle: a half-faded text is not the look
        const found = [
          ...(await violations(page)),
          ...textFaults((await page.evaluate(measureContrast)).texts),
          ...(await ringFaults(page)),
        ];
        assert.equal(found.length, 0, `${found.length} violations:\n${found.join("\n\n")}`);
        assert.deepEqual(preview.problems, []);
      });
    }
  });
}
