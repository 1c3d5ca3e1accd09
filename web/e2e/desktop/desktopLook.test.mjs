// The real app follows the desktop's look as a desktop sets it: a scripted Settings portal on a
// session bus of the test's own, and the GNOME keys in GSettings' key file. The page learns it
// through the standard media features and, for high contrast, an attribute the shell sets; live,
// without a reload.
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { launchApp, startXvfb } from "../support/desktop.mjs";
import { mediaFeaturesScript, schemasWithout, startSessionBus, startSettingsPortal, writeGnomeKeys } from "../support/desktopLook.mjs";
import { activate, navItem } from "../support/pageInput.mjs";
import { realInput } from "../support/realInput.mjs";
import { coveredTextsScript, cutOffElementsScript } from "../support/reflow.mjs";

const appearance = "org.freedesktop.appearance";
const gnomeInterface = "org/gnome/desktop/interface";
const defaultLook = { dark: false, moreContrast: false, reducedMotion: false };

describe("the desktop's look in the real app", () => {
  let xvfb;
  before(async () => {
    xvfb = await startXvfb();
  });
  after(async () => {
    await xvfb?.stop();
  });

  /**
   * The app on a bus of its own, its start-up finished. `portal`: the portal's settings (none
   * runs without it), `silentPortal`: a portal that never answers, `gnome`: GNOME keys,
   * `schemasLeft`: GSettings schemas the app does not find, `env`.
   */
  async function startApp({ portal, silentPortal = false, gnome, schemasLeft, env = {} } = {}) {
    const root = await mkdtemp(path.join(os.tmpdir(), "halvora-look-"));
    const stops = [() => rm(root, { recursive: true, force: true })];
    const stop = async () => {
      for (const step of stops.reverse()) await step();
    };
    try {
      const bus = await startSessionBus(root);
      stops.push(bus.stop);
      let scripted;
      if (portal || silentPortal) {
        scripted = await startSettingsPortal(bus.address, portal, { silent: silentPortal });
        stops.push(scripted.stop);
      }
      const keys = gnome ? await writeGnomeKeys(root, gnome) : {};
      const schemas = schemasLeft ? await schemasWithout(root, schemasLeft) : {};
      const app = await launchApp({ display: xvfb.display, root, bus: bus.address, env: { ...keys, ...schemas, ...env } });
      stops.push(app.stop);
      await app.waitForStartup();
      const features = () => app.driver.executeScript(mediaFeaturesScript);
      return { app, portal: scripted, root, features, stop };
    } catch (error) {
      await stop();
      throw error;
    }
  }

  async function waitForFeatures(started, expected, what) {
    let seen;
    for (let i = 0; i < 50; i++) {
      seen = await started.features();
      if (Object.entries(expected).every(([name, value]) => seen[name] === value)) return;
      await sleep(100);
    }
    assert.fail(`${what}: the page still says ${JSON.stringify(seen)}`);
  }

  const starts = [
    { what: "the portal's dark", portal: { [appearance]: { "color-scheme": "uint32 1" } }, expected: { ...defaultLook, dark: true } },
    { what: "the portal's light over GNOME's dark", portal: { [appearance]: { "color-scheme": "uint32 2" } },
      gnome: { [gnomeInterface]: { "color-scheme": "'prefer-dark'" } }, expected: defaultLook },
    { what: "GNOME's dark with no portal", gnome: { [gnomeInterface]: { "color-scheme": "'prefer-dark'" } }, expected: { ...defaultLook, dark: true } },
    { what: "GNOME's animations off", gnome: { [gnomeInterface]: { "enable-animations": "false" } }, expected: { ...defaultLook, reducedMotion: true } },
    { what: "HALVORA_COLOR_SCHEME=light over the portal's dark", portal: { [appearance]: { "color-scheme": "uint32 1" } },
      env: { HALVORA_COLOR_SCHEME: "light" }, expected: defaultLook },
    { what: "HALVORA_COLOR_SCHEME=dark on a desktop that says nothing", env: { HALVORA_COLOR_SCHEME: "dark" }, expected: { ...defaultLook, dark: true } },
    { what: "a portal that never answers", silentPortal: true, expected: defaultLook },
  ];
  for (const { what, expected, ...desktop } of starts) {
    it(`starts the page in the look it asks for: ${what}`, async () => {
      const started = await startApp(desktop);
      try {
        assert.deepEqual(await started.features(), expected);
      } finally {
        await started.stop();
      }
    });
  }

  it("starts in the default look, silently, with no portal and no GNOME schema", async () => {
    const started = await startApp({ schemasLeft: ["org.gnome.desktop.interface", "org.gnome.desktop.a11y.interface"] });
    try {
      assert.deepEqual(await started.features(), defaultLook);
      const complaints = started.app.output().split("\n").filter((line) => /GLib|GSettings|portal|schema/i.test(line));
      assert.deepEqual(complaints, []);
    } finally {
      await started.stop();
    }
  });

  it("switches light to dark and back as the portal signals it, keeping the page, its screen and the typed text", async () => {
    const started = await startApp({ portal: { [appearance]: { "color-scheme": "uint32 2" } } });
    try {
      const { driver } = started.app;
      assert.deepEqual(await started.features(), defaultLook);
      const composer = await driver.findElement(By.css("textarea[aria-label='Message Lioro']"));
      await driver.executeScript(
        `const field = arguments[0];
         Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(field, "half a thought");
         field.dispatchEvent(new Event("input", { bubbles: true }));
         window.__lookMarker = "kept";`,
        composer,
      );
      const before = await driver.executeScript(`return document.querySelector("[aria-current=page]").textContent`);

      started.portal.change(appearance, "color-scheme", "uint32 1");
      await waitForFeatures(started, { dark: true }, "after the portal signalled dark");
      await started.app.screenshot("look-switched-dark");
      assert.deepEqual(
        await driver.executeScript(`return [window.__lookMarker, document.querySelector("textarea[aria-label='Message Lioro']").value,
                                           document.querySelector("[aria-current=page]").textContent]`),
        ["kept", "half a thought", before],
      );

      started.portal.change(appearance, "color-scheme", "uint32 0");
      await waitForFeatures(started, { dark: false }, "after the portal signalled no preference");
      assert.equal(await driver.executeScript("return window.__lookMarker"), "kept");
    } finally {
      await started.stop();
    }
  });

  it("follows GNOME's animations key as it changes in GSettings", async () => {
    const started = await startApp({ gnome: { [gnomeInterface]: { "enable-animations": "false" } } });
    try {
      assert.equal((await started.features()).reducedMotion, true);
      await writeGnomeKeys(started.root, { [gnomeInterface]: { "enable-animations": "true" } });
      await waitForFeatures(started, { reducedMotion: false }, "after animations were turned back on");
    } finally {
      await started.stop();
    }
  });

  // The zoom the page's width in CSS pixels shows, within the rounding of that width.
  const zoomOf = async (driver) => 1280 / (await driver.executeScript("return innerWidth"));
  const near = (seen, expected) => Math.abs(seen - expected) <= 0.01;

  for (const scale of [1.25, 1.5]) {
    it(`starts the page at the desktop's text scaling ${scale}, times the zoom the user steps to`, async () => {
      const started = await startApp({ gnome: { [gnomeInterface]: { "text-scaling-factor": String(scale) } } });
      try {
        const { driver } = started.app;
        assert.ok(near(await zoomOf(driver), scale), `starts at ${await zoomOf(driver)}`);
        const input = realInput(xvfb.display);
        const [window] = await input.windows("^Halvora Local$");
        await input.focus(window);
        const zoomAfter = async (key, expected) => {
          await input.key(key);
          for (let i = 0; i < 30 && !near(await zoomOf(driver), expected); i++) await sleep(100);
          assert.ok(near(await zoomOf(driver), expected), `${key}: ${await zoomOf(driver)}, not ${expected}`);
        };
        await zoomAfter("ctrl+plus", scale * 1.1);
        await zoomAfter("ctrl+0", scale);
      } finally {
        await started.stop();
      }
    });
  }

  // At 1.5 the page lays out 853 CSS pixels wide, between its wide layout and the one 200 % gets.
  for (const scale of [1.25, 1.5]) {
    it(`cuts off and covers nothing on any screen at the desktop's text scaling ${scale}`, async () => {
      const started = await startApp({ gnome: { [gnomeInterface]: { "text-scaling-factor": String(scale) } } });
      try {
        const { driver } = started.app;
        for (const screen of ["Lioro", "Context", "Connections", "Models"]) {
          await activate(driver, await driver.findElement(By.xpath(navItem(screen))));
          await sleep(300);
          await started.app.screenshot(`text-scale-${scale}-${screen.toLowerCase()}`);
          assert.deepEqual(await driver.executeScript(cutOffElementsScript), [], `cut off on ${screen}`);
          assert.deepEqual(await driver.executeScript(coveredTextsScript), [], `covered on ${screen}`);
        }
      } finally {
        await started.stop();
      }
    });
  }

  // WebKitGTK for GTK 4 answers prefers-contrast with no-preference whatever GTK says, so the shell
  // tells the page itself: data-contrast="more" before the first paint, and live.
  const highContrastStarts = [
    { what: "the portal's contrast 1", portal: { [appearance]: { contrast: "uint32 1" } } },
    { what: "GNOME's high-contrast key", gnome: { "org/gnome/desktop/a11y/interface": { "high-contrast": "true" } } },
  ];
  for (const { what, ...desktop } of highContrastStarts) {
    it(`starts the page in high contrast as asked by ${what}, its bars solid`, async () => {
      const started = await startApp(desktop);
      try {
        assert.deepEqual(await started.features(), { ...defaultLook, moreContrast: true });
        // What the page's high-contrast sheet draws: the top bar's translucent blur made solid.
        const bar = await started.app.driver.executeScript(
          `const style = getComputedStyle(document.querySelector(".topbar"));
           return [style.backgroundColor, style.backdropFilter ?? style.webkitBackdropFilter];`,
        );
        assert.deepEqual(bar, ["rgb(249, 244, 241)", "none"]);
        await started.app.screenshot(`look-high-contrast-${desktop.portal ? "portal" : "gnome"}`);
      } finally {
        await started.stop();
      }
    });
  }

  it("turns high contrast on and off as the portal signals it, and again after the page loads anew", async () => {
    const started = await startApp({ portal: { [appearance]: { contrast: "uint32 0", "color-scheme": "uint32 1" } } });
    try {
      const { driver } = started.app;
      await driver.executeScript("window.__lookMarker = 'kept'");
      started.portal.change(appearance, "contrast", "uint32 1");
      await waitForFeatures(started, { moreContrast: true, dark: true }, "after the portal signalled more contrast");
      assert.equal(await driver.executeScript("return window.__lookMarker"), "kept");
      // A page loaded after the change starts in it: the shell's document-start script says it.
      await driver.executeScript("location.reload()");
      await driver.wait(
        () => driver.executeScript("return window.__lookMarker === undefined && document.documentElement.dataset.startup === 'done'"),
        20000,
        "the page to load anew",
      );
      assert.deepEqual(await started.features(), { ...defaultLook, dark: true, moreContrast: true });
      started.portal.change(appearance, "contrast", "uint32 0");
      await waitForFeatures(started, { moreContrast: false }, "after the portal signalled no preference");
    } finally {
      await started.stop();
    }
  });
});
