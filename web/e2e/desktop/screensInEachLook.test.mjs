// Every screen of the real app, its people and rhythm cards and both confirmation dialogs, in each
// look a desktop can ask for (light, dark, and each with high contrast), switched live by a
// scripted Settings portal on a session bus of the test's own, at both window sizes: a screenshot
// of each under build/test-artifacts/desktop, nothing axe finds, every text in sight at its look's
// bound against what it sits on, and every Tab stop's ring at its look's width and 3:1 against
// what surrounds it. The walk is the preview's (screenWalk.mjs), taken through WebDriver.
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { after, before, describe, it } from "node:test";
import { driverAxeViolations } from "../support/axe.mjs";
import { launchApp, startXvfb } from "../support/desktop.mjs";
import { mediaFeaturesScript, startSessionBus, startSettingsPortal } from "../support/desktopLook.mjs";
import { desktopWalker } from "../support/desktopWalker.mjs";
import { describeText, looks, ringContrast, textContrast } from "../support/lookChecks.mjs";
import { windowSizes } from "../support/looks.mjs";
import { realInput } from "../support/realInput.mjs";
import { pictureFolder, shotName, walkStates } from "../support/screenWalk.mjs";

const appearance = "org.freedesktop.appearance";

describe("every screen of the real app in each look the desktop asks for", () => {
  let xvfb;
  let root;
  let bus;
  let portal;
  let app;
  let pictures;
  let input;

  before(async () => {
    xvfb = await startXvfb();
    root = await mkdtemp(path.join(os.tmpdir(), "halvora-looks-"));
    bus = await startSessionBus(root);
    portal = await startSettingsPortal(bus.address, { [appearance]: { "color-scheme": "uint32 2", contrast: "uint32 0" } });
    app = await launchApp({ display: xvfb.display, root, bus: bus.address });
    await app.waitForStartup();
    await app.watchPage();
    pictures = pictureFolder();
    input = realInput(xvfb.display);
    const [window] = await input.windows("^Halvora Local$");
    await input.focus(window);
  });
  after(async () => {
    await app?.stop();
    await portal?.stop();
    await bus?.stop();
    await xvfb?.stop();
    pictures?.remove();
    if (root) await rm(root, { recursive: true, force: true });
  });

  const run = (fn, arg) => app.driver.executeScript(`return (${fn})(arguments[0])`, arg);

  // Tab through the X server, as a person presses it; the next measurement waits until focus has
  // moved (or a moment, where it leaves the page).
  async function pressTab() {
    await run(() => (window.beforeTab = document.activeElement));
    await input.key("Tab");
    for (let i = 0; i < 10 && (await run(() => document.activeElement === window.beforeTab)); i++) await sleep(50);
  }

  async function showSize({ width, height }) {
    const { driver } = app;
    await driver.manage().window().setRect({ width, height });
    await driver.wait(async () => (await run(() => [innerWidth, innerHeight])).join("x") === `${width}x${height}`, 5000, "the window to resize");
  }

  // The desktop changes its look; the page follows without a reload. The screen is shown where the
  // walk left it (`scrolled`), not where the last look's Tab walk took it.
  async function showLook(look, scrolled) {
    portal.change(appearance, "color-scheme", look.dark ? "uint32 1" : "uint32 2");
    portal.change(appearance, "contrast", look.moreContrast ? "uint32 1" : "uint32 0");
    await app.driver.wait(
      async () => {
        const said = await app.driver.executeScript(mediaFeaturesScript);
        return said.dark === look.dark && said.moreContrast === look.moreContrast;
      },
      10000,
      `the ${look.name} look`,
    );
    // No focus left from the last look's Tab walk, and the buttons' colour transitions ended.
    await run((top) => {
      document.activeElement?.blur();
      document.querySelector(".workspace").scrollTop = top;
    }, scrolled);
    await sleep(300);
  }

  async function problems() {
    return (await app.watched()).filter((entry) => entry.kind === "securitypolicyviolation" || entry.kind === "console.error");
  }

  for (const state of walkStates) {
    it(`shows the ${state.name} in every look at both window sizes, all of it at its look's bound`, async (t) => {
      await state.reach(desktopWalker(app.driver), pictures.folder);
      await sleep(300); // the entrance settled: a half-faded text is not the look
      const found = [];
      for (const size of windowSizes) {
        await showSize(size);
        const scrolled = await run(() => document.querySelector(".workspace").scrollTop);
        for (const look of looks) {
          await showLook(look, scrolled);
          const where = `${look.name} at ${size.width}x${size.height}`;
          await app.screenshot(`looks-${size.width}x${size.height}-${look.name}-${shotName(state)}`);
          const text = await textContrast(run, look.bounds);
          const ring = await ringContrast(run, pressTab, look.bounds);
          t.diagnostic(`${where}: lowest text ${describeText(text.lowest)}`);
          if (ring.lowest) t.diagnostic(`${where}: lowest ring "${ring.lowest.where}" at ${ring.lowest.ratio.toFixed(2)}:1`);
          const faults = [...(await driverAxeViolations(app.driver)), ...text.faults, ...ring.faults];
          found.push(...faults.map((fault) => `${where}: ${fault}`));
        }
      }
      assert.equal(found.length, 0, `${found.length} violations:\n${found.join("\n\n")}`);
      assert.deepEqual(await problems(), []);
    });
  }
});
