// The built page in a real Chromium, in browser-preview mode: every screen at both window sizes,
// and the flows a person runs through them, with real files through the real choosers.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, rmSync, utimesSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";
import { chooseFiles, nav, openPreview, viewports } from "../support/preview.mjs";
import { smallExport } from "../support/smallExport.mjs";
import { onePixelPng } from "../support/onePixelPng.mjs";

const fixtures = resolve(fileURLToPath(new URL("../../../../shared/fixtures/chatgpt-export", import.meta.url)));
const browsingExport = join(fixtures, "real-2024-browsing-two-conversations-unicode-escapes.json");

const noModelReply =
  "The room is ready, but no approved local model is available yet. Your imported context remains encrypted and unused by any remote model.";

async function topbarTitle(page) {
  return (await page.locator(".topbar h1").textContent())?.trim();
}

async function noticeText(page) {
  return (await page.locator(".notice p").textContent())?.trim();
}

for (const viewport of viewports) {
  describe(`every screen at ${viewport.name}`, () => {
    let preview;
    before(async () => {
      preview = await openPreview(viewport);
    });
    after(async () => {
      await preview?.close();
    });

    it("lays out each screen inside the window without scrolling the page as a whole", async () => {
      const { page } = preview;
      const expectations = [
        ["Lioro", "Your life can stay close."],
        ["Context", "Nothing follows you in."],
        ["Connections", "Maya"],
        ["Models", "A model that lives here."],
      ];
      for (const [label, heading] of expectations) {
        await nav(page, label).click();
        assert.equal(await topbarTitle(page), label);
        await page.getByRole("heading", { name: heading, exact: true }).waitFor();
        await page.waitForTimeout(250); // let the entrance settle before the picture
        await preview.shot(label.toLowerCase());
        const overflow = await page.evaluate(() => ({
          page: document.scrollingElement.scrollHeight - window.innerHeight,
          wide: document.scrollingElement.scrollWidth - window.innerWidth,
        }));
        assert.deepEqual(overflow, { page: 0, wide: 0 }, `${label} scrolls the page`);
        // Line icons are drawn between 13 and 22 px; only the empty page's icon is larger.
        const offSize = await page.evaluate(() =>
          [...document.querySelectorAll("svg.lucide")]
            .filter((icon) => !icon.matches(".empty-page > svg"))
            .map((icon) => Math.round(icon.getBoundingClientRect().width))
            .filter((width) => width < 13 || width > 22),
        );
        assert.deepEqual(offSize, [], `${label} draws icons outside 13 to 22 px`);
      }
      const sidebar = await page.locator(".sidebar").evaluate((el) => el.getBoundingClientRect().width);
      assert.equal(Math.round(sidebar), viewport.width > 1080 ? 224 : 198);
      const topbarBlur = await page.locator(".topbar").evaluate((el) => getComputedStyle(el).backdropFilter);
      assert.equal(topbarBlur, "blur(16px)", "the top bar blurs what scrolls under it");
      await nav(page, "Context").click();
      const sourceColumns = await page
        .locator(".source-grid")
        .evaluate((el) => getComputedStyle(el).gridTemplateColumns.split(" ").length);
      assert.equal(sourceColumns, viewport.width > 1080 ? 3 : 2);
    });

    it("shows both confirmation dialogs over the frame", async () => {
      const { page } = preview;
      const folder = mkdtempSync(join(tmpdir(), "halvora-photos-"));
      try {
        writeFileSync(join(folder, "beach.png"), onePixelPng);
        await nav(page, "Context").click();
        const card = page.getByRole("article", { name: "Photo rhythm" });
        await chooseFiles(page, card.getByRole("button", { name: "Choose a photo folder" }), folder);
        await card.getByRole("button", { name: "Disconnect & forget" }).click();
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
      await page.getByRole("dialog", { name: "Forget this source?" }).waitFor();
      await page.waitForTimeout(250);
      await preview.shot("dialog-forget-source");
      await page.getByRole("button", { name: "Keep it" }).click();
      assert.equal(await page.getByRole("dialog").count(), 0);

      await page.getByRole("button", { name: "Forget local vault" }).click();
      await page.getByRole("dialog", { name: "Forget the whole local vault?" }).waitFor();
      const backdropBlur = await page.locator(".dialog-backdrop").evaluate((el) => getComputedStyle(el).backdropFilter);
      assert.equal(backdropBlur, "blur(6px)");
      await page.waitForTimeout(250);
      await preview.shot("dialog-forget-everything");
      await page.getByRole("button", { name: "Keep it" }).click();
      assert.equal(await page.getByRole("dialog").count(), 0);
      assert.deepEqual(preview.problems, []);
    });
  });
}

describe("the launch screen", () => {
  // A bridge that never answers holds the page at its launch screen.
  const silentBridge = () => {
    window.__HALVORA_BRIDGE__ = { invoke: () => new Promise(() => undefined) };
  };

  for (const viewport of viewports) {
    it(`breathes in the middle of the window at ${viewport.name}`, async () => {
      const preview = await openPreview(viewport, { init: silentBridge, waitForStartup: false });
      try {
        const { page } = preview;
        await page.getByText("Opening your private little world…").waitFor();
        assert.equal(await page.getByRole("img", { name: "Lioro" }).count(), 1);
        assert.equal(await page.locator(".app-shell").count(), 0);
        const ring = await page.locator(".launch-ring").evaluate((el) => {
          const style = getComputedStyle(el);
          return [style.animationName, style.animationDuration, style.animationIterationCount];
        });
        assert.deepEqual(ring, ["breathe", "2s", "infinite"]);
        await preview.shot("launch");

        await page.emulateMedia({ reducedMotion: "reduce" });
        const reduced = await page.locator(".launch-ring").evaluate((el) => {
          const style = getComputedStyle(el);
          return [style.animationDuration, style.animationIterationCount];
        });
        assert.deepEqual(reduced, ["1e-05s", "1"]);
        assert.deepEqual(preview.problems, []);
      } finally {
        await preview.close();
      }
    });
  }
});

describe("navigating the preview", () => {
  let preview;
  before(async () => {
    preview = await openPreview();
  });
  after(async () => {
    await preview?.close();
  });

  it("moves between views from the navigation, the brand and the Open Context buttons", async () => {
    const { page } = preview;
    await nav(page, "Models").click();
    assert.equal(await nav(page, "Models").getAttribute("aria-current"), "page");
    await page.getByRole("button", { name: "Open Lioro" }).click();
    assert.equal(await topbarTitle(page), "Lioro");
    await page.getByRole("button", { name: "Open Context" }).click();
    assert.equal(await topbarTitle(page), "Context");
  });

  it("says why a gated source waits, as a warm notice, and changes nothing else", async () => {
    const { page } = preview;
    await nav(page, "Context").click();
    const gated = page.getByRole("article", { name: "Email & calendar" });
    await gated.getByRole("button", { name: "See PC gate" }).click();
    const notice = page.getByRole("status").filter({ hasText: "Email & calendar is scaffolded" });
    await notice.waitFor();
    assert.equal(
      await noticeText(page),
      "Email & calendar is scaffolded but stays gated until the Windows-specific reader passes privacy tests on your PC.",
    );
    assert.match(await page.locator(".notice").getAttribute("class"), /\bwarm\b/);
    assert.equal(await gated.locator(".state").textContent(), "Finish on PC");
    await page.getByRole("button", { name: "Dismiss" }).click();
    assert.equal(await page.locator(".notice").count(), 0);
  });

  it("filters the sample people by name and drops them for good once the sample pill is pressed", async () => {
    const { page } = preview;
    await nav(page, "Connections").click();
    await page.getByText("Synthetic people, just for the tour").waitFor();
    assert.equal(await page.locator(".person-row").count(), 3);

    await page.getByRole("searchbox", { name: "Search people" }).fill("tHe");
    assert.deepEqual(await page.locator(".person-row strong").allTextContents(), ["Theo"]);
    await page.locator(".person-row").first().click();
    await page.getByRole("heading", { name: "Theo", level: 2 }).waitFor();
    assert.equal(await page.locator(".person-tags").textContent(), "Coworker74% identity confidenceNot confirmed yet");
    assert.equal(await page.locator(".matrix-heading > span").textContent(), "27 bounded references");

    await page.getByRole("button", { name: "Sample view" }).click();
    assert.equal(await page.getByRole("button", { name: "Sample view" }).count(), 0);
    await page.getByRole("heading", { name: "Your people will gather here." }).waitFor();
    await nav(page, "Lioro").click();
    await nav(page, "Connections").click();
    assert.equal(await page.getByRole("button", { name: "Sample view" }).count(), 0);
    await page.getByRole("heading", { name: "Your people will gather here." }).waitFor();
  });
});

describe("the companion without a model", () => {
  let preview;
  before(async () => {
    preview = await openPreview();
  });
  after(async () => {
    await preview?.close();
  });

  it("answers each message with the fixed turn, Enter sending and Shift+Enter breaking the line", async () => {
    const { page } = preview;
    const composer = page.getByRole("textbox", { name: "Message Lioro" });
    assert.equal(await composer.getAttribute("placeholder"), "Preview the private chat shell…");
    assert.equal(await page.locator(".status-kicker").textContent(), "Private shell ready");

    await composer.fill("   ");
    await composer.press("Enter");
    assert.equal(await page.locator(".turn").count(), 1, "blanks are not sent");
    assert.equal(await composer.inputValue(), "   ");

    await composer.fill("first line");
    await composer.press("Shift+Enter");
    await composer.pressSequentially("second line");
    assert.equal(await composer.inputValue(), "first line\nsecond line");
    await composer.press("Enter");

    await page.locator(".turn.lioro").nth(1).waitFor();
    const turns = await page.locator(".turn p").allTextContents();
    assert.deepEqual(turns.slice(1), ["first line\nsecond line", noModelReply]);
    assert.equal(await composer.inputValue(), "");
    const userTurnHeight = await page.locator(".turn.user p").evaluate((el) => el.getBoundingClientRect().height);
    assert.ok(userTurnHeight > 30, "the line break is shown, not folded into one line");

    await composer.fill("kept aside");
    await page.getByRole("button", { name: "Help me plan a thoughtful check-in." }).click();
    await page.locator(".turn.lioro").nth(2).waitFor();
    assert.equal(await page.locator(".turn.user p").nth(1).textContent(), "Help me plan a thoughtful check-in.");
    assert.equal(await composer.inputValue(), "", "a suggested prompt empties the composer");
  });

  it("rings what the keyboard reaches: 3 px of solid deep rose, 2 px away", async () => {
    const { page } = preview;
    const ring = (css) =>
      page.evaluate((selector) => {
        const style = getComputedStyle(selector ? document.querySelector(selector) : document.activeElement);
        return `${style.outlineStyle} ${style.outlineWidth} ${style.outlineColor} offset ${style.outlineOffset}`;
      }, css);
    const expected = "solid 3px rgb(197, 76, 106) offset 2px";
    await page.getByRole("textbox", { name: "Message Lioro" }).focus();
    assert.equal(await ring(".composer-box"), expected);
    await page.keyboard.press("Shift+Tab");
    assert.equal(await page.evaluate(() => document.activeElement.textContent), "Help me plan a thoughtful check-in.");
    assert.equal(await ring(), expected);
  });

  it("keeps the newest turn in view and the conversation across screens", async () => {
    const { page } = preview;
    const composer = page.getByRole("textbox", { name: "Message Lioro" });
    for (let i = 0; i < 6; i += 1) {
      await composer.fill(`message ${i}`);
      await composer.press("Enter");
    }
    // Smooth scrolling takes its own time, longer on a busy machine.
    await page.waitForFunction(
      () => {
        const thread = document.querySelector(".chat-thread");
        return thread.scrollHeight > thread.clientHeight && Math.abs(thread.scrollHeight - thread.clientHeight - thread.scrollTop) < 4;
      },
      null,
      { timeout: 5000 },
    );
    await composer.fill("unsent words");
    await nav(page, "Models").click();
    await nav(page, "Lioro").click();
    assert.equal(await page.getByRole("textbox", { name: "Message Lioro" }).inputValue(), "unsent words");
    assert.equal(await page.locator(".turn").count(), 1 + 4 + 12);
    assert.deepEqual(preview.problems, []);
  });
});

describe("inviting and forgetting sources", () => {
  let preview;
  let folder;
  before(async () => {
    preview = await openPreview();
    folder = mkdtempSync(join(tmpdir(), "halvora-photos-"));
  });
  after(async () => {
    await preview?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it("imports a ChatGPT export through the file chooser and forgets it again", async (t) => {
    // The real export when this checkout sits beside the shared fixtures, else a small one of ours.
    let exported = { file: browsingExport, messages: 5 };
    if (!existsSync(browsingExport)) {
      t.diagnostic(`the shared export fixtures are not at ${fixtures}; importing a small export instead`);
      exported = { file: join(folder, "conversations.json"), messages: smallExport.messages };
      writeFileSync(exported.file, smallExport.text);
    }
    const { page } = preview;
    await nav(page, "Context").click();
    const card = page.getByRole("article", { name: "Private ChatGPT" });
    await chooseFiles(page, card.getByRole("button", { name: "Choose conversations.json" }), exported.file);

    await page.locator(".notice.safe").waitFor();
    assert.match(
      await noticeText(page),
      new RegExp(`^${exported.messages} user-authored messages came home\\. Nothing was uploaded\\.`),
    );
    assert.equal(await card.locator(".state").textContent(), "Local only");
    assert.equal(await card.locator(".record-count").textContent(), `${exported.messages} local records`);
    assert.equal(await nav(page, "Context").locator(".badge").textContent(), "1");
    assert.equal(await page.getByRole("button", { name: "Sample view" }).count(), 0);
    await preview.shot("context-connected");

    await nav(page, "Lioro").click();
    const metrics = await page.locator(".metric strong").allTextContents();
    assert.deepEqual(metrics, ["1", String(exported.messages), "0", "0"]);
    assert.equal(await page.locator(".next-card h3").textContent(), "Bring one more source home");

    await nav(page, "Context").click();
    await card.getByRole("button", { name: "Disconnect & forget" }).click();
    const dialog = page.getByRole("dialog", { name: "Forget this source?" });
    await dialog.waitFor();
    await dialog.getByRole("button", { name: "Disconnect & forget" }).click();
    await page.locator(".notice p").filter({ hasText: "That source and its derived local documents were forgotten." }).waitFor();
    assert.equal(await page.getByRole("dialog").count(), 0);
    assert.equal(await card.locator(".state").textContent(), "Not connected");
    assert.equal(await nav(page, "Context").locator(".badge").count(), 0);
  });

  it("reduces a photo folder to month counts and forgets everything from the sidebar", async () => {
    const { page } = preview;
    const files = [
      ["beach.png", "2024-07-14T10:00:00Z"],
      ["Screenshot 2024-07-20.png", "2024-07-20T10:00:00Z"],
      ["snow.png", "2024-01-03T10:00:00Z"],
    ];
    for (const [name, when] of files) {
      writeFileSync(join(folder, name), onePixelPng);
      utimesSync(join(folder, name), new Date(when), new Date(when));
    }
    writeFileSync(join(folder, "notes.txt"), "not a picture");

    await nav(page, "Context").click();
    const card = page.getByRole("article", { name: "Photo rhythm" });
    await chooseFiles(page, card.getByRole("button", { name: "Choose a photo folder" }), folder);
    await page.locator(".notice.safe").waitFor();
    assert.equal(
      await noticeText(page),
      "3 selected images became month-level rhythm. Pixels and filenames were discarded. Detected 1 likely screenshot filename; filenames were discarded.",
    );
    assert.equal(await card.locator("p").first().textContent(), "3 selected images reduced to 2 month-level rhythm records.");
    assert.equal(await card.locator(".record-count").textContent(), "2 local records");

    await page.getByRole("button", { name: "Forget local vault" }).click();
    const dialog = page.getByRole("dialog", { name: "Forget the whole local vault?" });
    await dialog.getByRole("button", { name: "Forget everything" }).click();
    await page.locator(".notice p").filter({ hasText: "The encrypted Windows vault was removed." }).waitFor();
    assert.equal(await page.getByRole("dialog").count(), 0);
    assert.equal(await card.locator(".state").textContent(), "Not connected");
  });

  it("tells the user when the chosen folder holds no pictures", async () => {
    const { page } = preview;
    const empty = join(folder, "empty");
    mkdirSync(empty);
    writeFileSync(join(empty, "readme.txt"), "nothing to see");
    const card = page.getByRole("article", { name: "Photo rhythm" });
    await chooseFiles(page, card.getByRole("button", { name: "Choose a photo folder" }), empty);
    await page.getByRole("status").filter({ hasText: "Lioro did not find image files in that selection." }).waitFor();
    assert.equal(await card.locator(".state").textContent(), "Not connected");
    assert.deepEqual(preview.problems, []);
  });
});

describe("dialogs by keyboard", () => {
  let preview;
  before(async () => {
    preview = await openPreview();
  });
  after(async () => {
    await preview?.close();
  });

  it("takes focus, keeps it inside, closes on Escape and gives focus back", async () => {
    const { page } = preview;
    const opener = page.getByRole("button", { name: "Forget local vault" });
    await opener.focus();
    await page.keyboard.press("Enter");
    const dialog = page.getByRole("dialog", { name: "Forget the whole local vault?" });
    await dialog.waitFor();
    const focused = () => page.evaluate(() => document.activeElement?.textContent?.trim());
    assert.equal(await focused(), "Keep it");
    await page.keyboard.press("Tab");
    assert.equal(await focused(), "Forget everything");
    await page.keyboard.press("Tab");
    assert.equal(await focused(), "Keep it");
    await page.keyboard.press("Shift+Tab");
    assert.equal(await focused(), "Forget everything");

    await page.keyboard.press("Escape");
    assert.equal(await page.getByRole("dialog").count(), 0);
    assert.equal(await focused(), "Forget local vault");
  });

  it("cancels when the backdrop is pressed, but not when the dialog itself is", async () => {
    const { page } = preview;
    await page.getByRole("button", { name: "Forget local vault" }).click();
    const dialog = page.getByRole("dialog");
    await dialog.locator("p").click();
    assert.equal(await dialog.count(), 1);
    await page.mouse.click(8, 8);
    assert.equal(await dialog.count(), 0);
    assert.deepEqual(preview.problems, []);
  });
});
