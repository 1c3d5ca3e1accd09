// axe-core's WCAG 2.0 / 2.1 A and AA rules over every screen, the rhythm cards' bars, the people
// an import suggests, both confirmation dialogs and a chat thread long enough to scroll, at both
// window sizes, in the built page under the app's own policy, in each look the desktop can ask
// for; with them, the contrast axe leaves undecided (text over gradients, placeholders) and the
// focus ring of every Tab stop, each held to the bound of its look. Each state is kept as a
// screenshot.
import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { axeSource, axeViolations, wcagTags } from "../support/axe.mjs";
import { measureContrast } from "../support/contrast.mjs";
import { artifactsDir, openPreview, viewports } from "../support/preview.mjs";
import { pictureFolder, shotName, silentBridge, walkStates } from "../support/screenWalk.mjs";

// High contrast asks 7:1 of every text and a ring of 3 px; the others AA's 4.5:1, 3:1 for large
// text, and a ring of 2 px. A ring stands at 3:1 against what surrounds it in every look.
const aa = { normal: 4.5, large: 3, ring: 2 };
const more = { normal: 7, large: 7, ring: 3 };
const looks = [
  { name: "light", media: { colorScheme: "light", contrast: "no-preference" }, bounds: aa },
  { name: "dark", media: { colorScheme: "dark", contrast: "no-preference" }, bounds: aa },
  { name: "light-contrast", media: { colorScheme: "light", contrast: "more" }, bounds: more },
  { name: "dark-contrast", media: { colorScheme: "dark", contrast: "more" }, bounds: more },
];

async function violations(page) {
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(axeSource);
  return page.evaluate(axeViolations, wcagTags);
}

const describeText = (text) => `"${text.text}" at ${text.where}: ${text.fg} on ${text.bg} is ${text.ratio.toFixed(2)}:1`;

// Every text measured; the faults and the lowest ratio found.
async function textContrast(page, bounds) {
  const { texts } = await page.evaluate(measureContrast, { all: true, ...bounds });
  const lowest = texts.reduce((low, text) => (!low || text.ratio < low.ratio ? text : low), null);
  const faults = texts.filter((text) => text.ratio < text.need).map((text) => `color-contrast ${describeText(text)}, below ${text.need}:1`);
  return { faults, lowest };
}

// Walks the Tab order once round; each stop's ring must be solid, wide enough for the look, and
// 3:1 against what surrounds it.
async function ringContrast(page, bounds) {
  const faults = [];
  let lowest = null;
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
    if (roundDone) return { faults, lowest };
    const { ring } = await page.evaluate(measureContrast, { texts: false });
    if (!ring) continue;
    if (!lowest || ring.ratio < lowest.ratio) lowest = ring;
    if (ring.style !== "solid" || ring.width < bounds.ring || ring.ratio < 3) {
      faults.push(`focus ring at "${ring.where}": ${ring.style} ${ring.width}px, ${ring.ratio.toFixed(2)}:1 against its surroundings`);
    }
  }
  return { faults: [...faults, "the Tab order never came round to its first stop"], lowest };
}

for (const look of looks) {
  describe(`the ${look.name} look`, () => {
    it("opens on a launch screen that reads at its bound at both window sizes", async (t) => {
      const preview = await openPreview(viewports[0], { init: silentBridge, media: look.media, waitForStartup: false });
      try {
        const { page } = preview;
        await page.getByText("Opening your private little world…").waitFor();
        for (const viewport of viewports) {
          await page.setViewportSize(viewport);
          await page.screenshot({ path: join(artifactsDir, `${viewport.name}-${look.name}-launch.png`) });
          const text = await textContrast(page, look.bounds);
          t.diagnostic(`lowest text at ${viewport.name}: ${describeText(text.lowest)}`);
          const found = [...(await violations(page)), ...text.faults];
          assert.equal(found.length, 0, `${found.length} violations:\n${found.join("\n\n")}`);
        }
        assert.deepEqual(preview.problems, []);
      } finally {
        await preview.close();
      }
    });

    for (const viewport of viewports) {
      describe(`at ${viewport.name}`, () => {
        let preview;
        let pictures;
        before(async () => {
          preview = await openPreview(viewport, { media: look.media });
          pictures = pictureFolder();
        });
        after(async () => {
          await preview?.close();
          pictures?.remove();
        });

        for (const state of walkStates) {
          it(`finds no violation in the ${state.name}`, async (t) => {
            const { page } = preview;
            await state.reach(page, pictures.folder);
            await page.waitForTimeout(300); // let the entrance settle: a half-faded text is not the look
            await preview.shot(`${look.name}-${shotName(state)}`);
            const text = await textContrast(page, look.bounds);
            const ring = await ringContrast(page, look.bounds);
            t.diagnostic(`lowest text: ${describeText(text.lowest)}`);
            if (ring.lowest) t.diagnostic(`lowest ring: "${ring.lowest.where}" at ${ring.lowest.ratio.toFixed(2)}:1`);
            const found = [...(await violations(page)), ...text.faults, ...ring.faults];
            assert.equal(found.length, 0, `${found.length} violations:\n${found.join("\n\n")}`);
            assert.deepEqual(preview.problems, []);
          });
        }
      });
    }
  });
}
