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
import { describeText, looks, ringContrast, textContrast } from "../support/lookChecks.mjs";
import { artifactsDir, openPreview, viewports } from "../support/preview.mjs";
import { pictureFolder, previewWalker, shotName, silentBridge, walkStates } from "../support/screenWalk.mjs";

async function violations(page) {
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(axeSource);
  return page.evaluate(axeViolations, wcagTags);
}

const inPage = (page) => (fn, arg) => page.evaluate(fn, arg);
const pressTab = (page) => () => page.keyboard.press("Tab");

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
          const text = await textContrast(inPage(page), look.bounds);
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
            await state.reach(previewWalker(page), pictures.folder);
            await page.waitForTimeout(300); // let the entrance settle: a half-faded text is not the look
            await preview.shot(`${look.name}-${shotName(state)}`);
            const text = await textContrast(inPage(page), look.bounds);
            const ring = await ringContrast(inPage(page), pressTab(page), look.bounds);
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
