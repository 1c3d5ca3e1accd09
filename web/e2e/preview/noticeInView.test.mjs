// In a short window a card sits far down its screen: the notice it raises must still be seen,
// and the next screen must open at its top, not where the last one was scrolled to.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { chooseFiles, nav, openPreview, viewports } from "../support/preview.mjs";

const short = viewports.find((viewport) => viewport.name === "1000x700");

const workspaceScroll = (page) => page.locator(".workspace").evaluate((el) => el.scrollTop);

// Whether the notice lies wholly inside the window and is what a person sees at its middle,
// not covered by the top bar or anything else.
function noticeSeen(page) {
  return page.evaluate(() => {
    const notice = document.querySelector(".notice");
    const box = notice.getBoundingClientRect();
    const atMiddle = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return box.top >= 0 && box.bottom <= window.innerHeight && notice.contains(atMiddle);
  });
}

describe("notices and screens in a 1000 × 700 window", () => {
  let preview;
  let folder;
  before(async () => {
    preview = await openPreview(short);
    folder = mkdtempSync(join(tmpdir(), "halvora-notice-"));
  });
  after(async () => {
    await preview?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it("shows the notice of a folder without images while the Photo card is scrolled into view", async () => {
    const { page } = preview;
    const noImages = join(folder, "no-images");
    mkdirSync(noImages);
    writeFileSync(join(noImages, "readme.txt"), "nothing to see");

    await nav(page, "Context").click();
    const card = page.getByRole("article", { name: "Photo rhythm" });
    await card.getByRole("button", { name: "Choose a photo folder" }).scrollIntoViewIfNeeded();
    assert.ok((await workspaceScroll(page)) > 0, "the Photo card lies below the fold at this height");
    await chooseFiles(page, card.getByRole("button", { name: "Choose a photo folder" }), noImages);
    await page.getByRole("status").filter({ hasText: "Lioro did not find image files in that selection." }).waitFor();
    assert.equal(await noticeSeen(page), true);
    assert.ok((await workspaceScroll(page)) > 0, "the card the person worked with stays where it was");
    await preview.shot("notice-over-scrolled-context");
  });

  it("shows the notice of a JSON file that is not an export with the screen scrolled to its end", async () => {
    const { page } = preview;
    const notExport = join(folder, "settings.json");
    writeFileSync(notExport, JSON.stringify({ theme: "rose" }));
    await page.locator(".workspace").evaluate((el) => el.scrollTo(0, el.scrollHeight));
    await page.locator("input[data-chooser='export']").setInputFiles(notExport);
    await page.getByRole("status").filter({ hasText: "not a ChatGPT" }).waitFor();
    assert.equal(await noticeSeen(page), true);
  });

  it("opens every screen at its top, the Models runtime card in sight", async () => {
    const { page } = preview;
    for (const [from, to] of [
      ["Context", "Models"],
      ["Models", "Connections"],
      ["Connections", "Lioro"],
      ["Lioro", "Context"],
    ]) {
      await nav(page, from).click();
      await page.locator(".workspace").evaluate((el) => el.scrollTo(0, el.scrollHeight));
      await nav(page, to).click();
      assert.equal(await workspaceScroll(page), 0, `${to} opened scrolled after ${from}`);
    }
    await nav(page, "Models").click();
    const card = await page.locator(".runtime-card").boundingBox();
    assert.ok(card.y >= 0 && card.y + card.height <= short.height, "the runtime card is in sight");
    assert.deepEqual(preview.problems, []);
  });
});
