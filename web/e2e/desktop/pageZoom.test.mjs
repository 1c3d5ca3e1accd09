// Ctrl with +, − and 0 zoom the real app's page, pressed as a person presses them: through the X
// server, since WebDriver sends no keys here and the keys are the window's, not the page's. The
// page's width in CSS pixels tells the zoom; at 200 % every screen reflows into it.
import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { launchApp, startXvfb } from "../support/desktop.mjs";
import { activate, navItem } from "../support/pageInput.mjs";
import { realInput } from "../support/realInput.mjs";
import { cutOffElementsScript } from "../support/reflow.mjs";

describe("page zoom in the real app", () => {
  let xvfb;
  let input;

  before(async () => {
    xvfb = await startXvfb();
    input = realInput(xvfb.display);
  });
  after(async () => {
    await xvfb?.stop();
  });

  it("steps up to 200 % with Ctrl + plus, down with Ctrl + minus, and back with Ctrl + 0", async () => {
    const app = await launchApp({ display: xvfb.display });
    try {
      await app.waitForStartup();
      const width = () => app.driver.executeScript("return innerWidth");
      const normal = await width();
      const [window] = await input.windows("^Halvora Local$");
      assert.ok(window, "the app's window is on the display");
      await input.focus(window);

      // The zoom the page shows once the width has settled after a key.
      const zoomAfter = async (...keys) => {
        await input.key(...keys);
        let last;
        for (let i = 0; i < 20; i++) {
          await sleep(100);
          const now = await width();
          if (now === last) break;
          last = now;
        }
        return Math.round((normal / last) * 100);
      };
      assert.equal(await zoomAfter("ctrl+plus"), 110);
      assert.equal(await zoomAfter("ctrl+plus", "ctrl+plus", "ctrl+plus", "ctrl+plus"), 200);
      assert.equal(await width(), Math.round(normal / 2), "the page lays out at half the width");
      // At that width every screen reflows with nothing cut off (kept as screenshots).
      for (const screen of ["Lioro", "Context", "Connections", "Models"]) {
        await activate(app.driver, await app.driver.findElement(By.xpath(navItem(screen))));
        await sleep(300);
        await app.screenshot(`200pct-${screen.toLowerCase()}`);
        assert.deepEqual(await app.driver.executeScript(cutOffElementsScript), [], screen);
      }
      assert.equal(await zoomAfter("ctrl+minus"), 175);
      assert.equal(await zoomAfter("ctrl+0"), 100);
    } finally {
      await app.stop();
    }
  });
});
