// The keyboard alone in the real app, pressed through the X server as a person presses Tab (WebKit
// does not make scroll areas Tab stops as Chromium does): Tab reaches the workspace, whose keys
// scroll Models to its last lines and back, and the chat history, whose keys scroll it; at the
// default text size and at the larger ones a desktop asks for (GNOME's text-scaling-factor).
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { after, before, describe, it } from "node:test";
import { By, until } from "selenium-webdriver";
import { launchApp, startXvfb } from "../support/desktop.mjs";
import { writeGnomeKeys } from "../support/desktopLook.mjs";
import { activate, navItem, typeAndPressEnter } from "../support/pageInput.mjs";
import { realInput } from "../support/realInput.mjs";

for (const textScale of [1, 1.25, 1.5]) {
  describe(`the keyboard alone in the real app, text scaled ${textScale}`, () => {
    let xvfb;
    let input;
    let root;
    let app;

    before(async () => {
      xvfb = await startXvfb();
      input = realInput(xvfb.display);
      root = await mkdtemp(path.join(os.tmpdir(), "halvora-keyboard-"));
      const env = textScale === 1 ? {} : await writeGnomeKeys(root, { "org/gnome/desktop/interface": { "text-scaling-factor": String(textScale) } });
      app = await launchApp({ display: xvfb.display, root, env });
      await app.waitForStartup();
      const scaled = 1280 / (await app.driver.executeScript("return innerWidth"));
      assert.ok(Math.abs(scaled - textScale) <= 0.01, `the page starts at ${scaled}, not ${textScale}`);
      const [window] = await input.windows("^Halvora Local$");
      await input.focus(window);
    });
    after(async () => {
      await app?.stop();
      await xvfb?.stop();
      if (root) await rm(root, { recursive: true, force: true });
    });

    // Presses Tab until `isTarget` holds for the focused element, as a person would; gives the
    // presses it took, or fails after `most`.
    async function tabUntil(isTarget, most = 80) {
      for (let presses = 1; presses <= most; presses++) {
        await input.key("Tab");
        await sleep(60);
        if (await app.driver.executeScript(isTarget)) return presses;
      }
      throw new Error(`Tab never reached it in ${most} presses`);
    }

    it("reaches the workspace of Models, whose End key brings its last lines into view", async () => {
      const { driver } = app;
      await activate(driver, await driver.findElement(By.xpath(navItem("Models"))));
      await driver.wait(until.elementLocated(By.css(".workspace h1")), 5000);
      await driver.executeScript("document.activeElement?.blur()");
      await tabUntil("return document.activeElement === document.querySelector('main.workspace')");
      const name = await driver.executeScript(
        "return document.getElementById(document.activeElement.getAttribute('aria-labelledby'))?.textContent",
      );
      assert.equal(name, "Models", "the stop is named by the screen's heading");
      // Zoomed in (kept for the rest), so that the screen surely overflows by more than a few
      // lines, whatever the release's fonts make of it.
      await input.key("ctrl+equal", "ctrl+equal", "ctrl+equal");
      const area = "document.querySelector('main.workspace')";
      await driver.wait(
        () => driver.executeScript(`const a = ${area}; return a.scrollHeight - a.clientHeight > 200`),
        5000,
        "the zoomed screen overflows",
      );
      // The keys scroll smoothly, one frame at a time: a busy machine's software rendering under
      // Xvfb may take seconds for what a desktop does in a fraction of one.
      await input.key("End");
      await driver.wait(
        () =>
          driver.executeScript(
            `const area = ${area};
             const end = [...area.querySelectorAll('.screen *')].filter((e) => e.getClientRects().length).at(-1);
             return area.scrollTop >= area.scrollHeight - area.clientHeight - 1 && end.getBoundingClientRect().bottom <= innerHeight + 1;`,
          ),
        20000,
        "End scrolls the screen to its last lines",
      );
      await input.key("Home");
      await driver.wait(() => driver.executeScript(`return ${area}.scrollTop === 0`), 20000, "Home scrolls back to the top");
    });

    it("stops at the chat history, whose Home and End keys scroll it", async () => {
      const { driver } = app;
      await activate(driver, await driver.findElement(By.xpath(navItem("Lioro"))));
      const composer = await driver.wait(until.elementLocated(By.css("textarea[aria-label='Message Lioro']")), 5000);
      for (let turn = 1; turn <= 8; turn++) {
        await typeAndPressEnter(driver, composer, `A message long enough to take some room, number ${turn}.`);
        await driver.wait(() => driver.executeScript("return !document.querySelector('.send-button').disabled"), 10000);
      }
      const thread = "document.querySelector('[role=log]')";
      const overflow = await driver.executeScript(`const t = ${thread}; return t.scrollHeight - t.clientHeight;`);
      assert.ok(overflow > 0, "the history overflows its area");

      await driver.executeScript("document.activeElement?.blur()");
      await tabUntil(`return document.activeElement === ${thread}`);
      await input.key("Home");
      await driver.wait(() => driver.executeScript(`return ${thread}.scrollTop === 0`), 5000, "Home scrolls to the start");
      await input.key("End");
      await driver.wait(
        () => driver.executeScript(`const t = ${thread}; return t.scrollTop >= t.scrollHeight - t.clientHeight - 1`),
        5000,
        "End scrolls to the latest turn",
      );
    });
  });
}
