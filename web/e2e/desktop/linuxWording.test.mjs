// The real app on Linux, as a new user meets it with no approved model: every screen speaks of
// this platform, never of Windows, and each is kept as a screenshot. In a short window a notice
// raised far down a screen is seen, and a screen switch opens the next screen at its top.
import assert from "node:assert/strict";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By, until } from "selenium-webdriver";
import { launchApp, startXvfb } from "../support/desktop.mjs";
import { activate } from "../support/pageInput.mjs";

const windowsWords = /Windows|DPAPI|MSVC|WebView2|NSIS|Authenticode/;

describe("the real app on Linux", () => {
  let xvfb;
  let app;
  let folder;

  before(async () => {
    xvfb = await startXvfb();
    folder = await mkdtemp(path.join(os.tmpdir(), "halvora-wording-"));
    app = await launchApp({ display: xvfb.display });
    await app.watchPage();
    await app.waitForStartup();
  });

  after(async () => {
    await app?.stop();
    await xvfb?.stop();
    if (folder) await rm(folder, { recursive: true, force: true });
  });

  const run = (script, ...args) => app.driver.executeScript(script, ...args);
  const textOf = (css) => run("return document.querySelector(arguments[0])?.textContent ?? null", css);
  const textsOf = (css) => run("return [...document.querySelectorAll(arguments[0])].map((el) => el.textContent)", css);
  const workspaceScroll = () => run("return document.querySelector('.workspace').scrollTop");

  async function waitForText(css, expected) {
    await app.driver.wait(
      async () => {
        const text = await textOf(css);
        return typeof expected === "string" ? text === expected : expected.test(text ?? "");
      },
      15000,
      `waiting for ${css} to read ${expected}`,
    );
  }

  async function press(name, scope = "") {
    const button = await app.driver.wait(
      until.elementLocated(By.xpath(`${scope}//button[normalize-space(.)='${name}']`)),
      10000,
    );
    await activate(app.driver, button);
  }

  async function nav(label) {
    await press(label, "//nav");
    await waitForText(".topbar h1", label);
  }

  // What the whole window says, the sidebar and any open dialog included.
  async function windowsWordsShown() {
    const text = await run("return document.body.innerText");
    return text.split("\n").filter((line) => windowsWords.test(line));
  }

  async function problems() {
    return (await app.watched()).filter((entry) => entry.kind === "securitypolicyviolation" || entry.kind === "console.error");
  }

  it("calls itself the desktop companion and greets in this platform's words", async () => {
    assert.equal(await app.driver.getTitle(), "Halvora Local · Desktop companion");
    assert.equal(
      await run("return document.querySelector('meta[name=description]').content"),
      "Halvora Local is a private, on-device Lioro companion for the desktop.",
    );
    assert.equal(await textOf(".brand small"), "Desktop companion");
    assert.equal(
      await textOf(".turn.lioro p"),
      "Hi, love. This is your desktop sanctuary. I’ll use only sources you invite, and every local-model reply stays on this PC.",
    );
    assert.deepEqual(await textsOf(".privacy-card strong, .privacy-card span span"), [
      "Protected on this PC",
      // A fresh session bus whose keyring daemon has no login keyring: the key file keeps the key.
      "Key file only your account can read",
    ]);
    assert.deepEqual(await windowsWordsShown(), []);
    await app.screenshot("linux-lioro");
  });

  it("says why a gated source waits on the Context screen", async () => {
    await nav("Context");
    await press("See PC gate", "//article[.//h3[normalize-space(.)='App rhythm']]");
    await waitForText(
      ".notice.warm p",
      "App rhythm is scaffolded but stays gated until the Linux-specific reader passes privacy tests on your PC.",
    );
    assert.deepEqual(await windowsWordsShown(), []);
    await app.screenshot("linux-context");
  });

  it("shows the Connections screen", async () => {
    await nav("Connections");
    await waitForText(".person-detail h2", "Maya");
    assert.deepEqual(await windowsWordsShown(), []);
    await app.screenshot("linux-connections");
  });

  it("tells a user without an approved model what to do, and lanes do not invite a click", async () => {
    await nav("Models");
    assert.equal(await textOf(".runtime-card strong"), "Runtime not installed");
    const guide = await textOf(".model-guide");
    assert.match(guide, /local-lioro-desktop:latest, local-lioro-deep:latest, local-lioro-mobile:latest, gemma4:12b, gemma3:4b/);
    assert.match(guide, /ollama pull gemma3:4b/);
    assert.match(guide, /LIORO_LOCAL_MODEL/);
    const lanes = await run(`
      return [...document.querySelectorAll(".model-card")].map((card) => ({
        buttons: card.querySelectorAll("button").length,
        cardCursor: getComputedStyle(card).cursor,
        stateCursor: getComputedStyle(card.querySelector(".lane-state")).cursor,
      }));`);
    assert.deepEqual(lanes, Array(3).fill({ buttons: 0, cardCursor: "auto", stateCursor: "auto" }));
    assert.deepEqual(await textsOf(".pc-checklist .eyebrow, .pc-checklist li"), [
      "Linux release readiness",
      "1Native buildGTK 4 + WebKitGTK build checked in Linux CI.",
      "2Private vaultlibsodium seal round-trip and forget behavior checked in CI.",
      "3Local modelInstall or select an approved model.",
      "4InstallerDebian package install and update-in-place.",
    ]);
    assert.deepEqual(await windowsWordsShown(), []);
    await app.screenshot("linux-models");
  });

  it("asks about forgetting everything, and says what was removed, in this platform's words", async () => {
    await press("Forget local vault");
    await waitForText(
      "[role=dialog] p",
      "This removes every imported source, local document, and person reference stored by the desktop companion.",
    );
    assert.deepEqual(await windowsWordsShown(), []);
    await app.screenshot("linux-forget-everything");
    await press("Forget everything", "//div[@role='dialog']");
    await waitForText(".notice.safe p", "The encrypted local vault was removed.");
    assert.deepEqual(await problems(), []);
  });

  it("in a 1000 × 700 window, shows the notice raised below the fold and opens each screen at its top", async () => {
    const window = app.driver.manage().window();
    await window.setRect({ width: 1000, height: 700 });
    await app.driver.wait(async () => (await run("return innerHeight")) === 700, 5000, "the window to shrink");

    await nav("Context");
    await run(`[...document.querySelectorAll(".source-card")]
      .find((card) => card.querySelector("h3").textContent === "Photo rhythm")
      .scrollIntoView({ block: "end" });`);
    assert.ok((await workspaceScroll()) > 0, "the Photo card lies below the fold");
    // The export chooser is the one input of the page that a driven session can fill here.
    const notExport = path.join(folder, "settings.json");
    await writeFile(notExport, JSON.stringify({ theme: "rose" }));
    await app.driver.findElement(By.css("input[data-chooser='export']")).sendKeys(notExport);
    await waitForText(".notice.error p", /not a ChatGPT/);
    const seen = await run(`
      const notice = document.querySelector(".notice");
      const box = notice.getBoundingClientRect();
      const atMiddle = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return box.top >= 0 && box.bottom <= innerHeight && notice.contains(atMiddle);`);
    assert.equal(seen, true, "the error notice is in sight");
    assert.ok((await workspaceScroll()) > 0, "the screen stays where the person was");
    await app.screenshot("linux-notice-over-scrolled-context");

    await nav("Models");
    assert.equal(await workspaceScroll(), 0);
    const card = await run(
      "const box = document.querySelector('.runtime-card').getBoundingClientRect(); return [box.top, box.bottom]",
    );
    assert.ok(card[0] >= 0 && card[1] <= 700, `the runtime card is in sight: ${card}`);
    await run("const w = document.querySelector('.workspace'); w.scrollTo(0, w.scrollHeight)");
    assert.ok((await workspaceScroll()) > 0);
    await nav("Context");
    assert.equal(await workspaceScroll(), 0);
    assert.deepEqual(await problems(), []);
    await window.setRect({ width: 1280, height: 820 });
  });
});
