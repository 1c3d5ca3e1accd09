// The page at 200 % zoom of the 1280 × 820 window, that is 640 × 410 CSS px: every screen and both
// confirm dialogs reflow with nothing cut off, and each is kept as a screenshot.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { chooseFiles, nav, openPreview } from "../support/preview.mjs";
import { cutOffElements } from "../support/reflow.mjs";
import { onePixelPng } from "../support/onePixelPng.mjs";

const zoomed = { name: "200pct-of-1280x820", width: 640, height: 410 };
describe("every screen at 200 % zoom", () => {
  let preview;
  let folder;
  before(async () => {
    preview = await openPreview(zoomed);
    folder = mkdtempSync(join(tmpdir(), "halvora-photos-"));
    writeFileSync(join(folder, "beach.png"), onePixelPng);
  });
  after(async () => {
    await preview?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it("reflows each screen and dialog into 640 CSS px with nothing cut off", async () => {
    const { page } = preview;
    const photos = () => page.getByRole("article", { name: "Photo rhythm" });
    const keepIt = () => page.getByRole("button", { name: "Keep it" }).click();
    const states = [
      ["lioro", () => nav(page, "Lioro").click()],
      ["connections", () => nav(page, "Connections").click()],
      ["models", () => nav(page, "Models").click()],
      ["context", () => nav(page, "Context").click()],
      ["dialog-forget-source", async () => {
        await chooseFiles(page, photos().getByRole("button", { name: "Choose a photo folder" }), folder);
        await photos().getByRole("button", { name: "Disconnect & forget" }).click();
      }, keepIt],
      ["dialog-forget-everything", () => page.getByRole("button", { name: "Forget local vault" }).click(), keepIt],
    ];
    for (const [name, open, close] of states) {
      await open();
      await page.waitForTimeout(250);
      await preview.shot(name);
      assert.deepEqual(await page.evaluate(cutOffElements), [], name);
      await close?.();
    }
    assert.deepEqual(preview.problems, []);
  });
});
