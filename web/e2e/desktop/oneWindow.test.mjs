// One app, one window: a second start in the same session (a launcher clicked again) shows the
// running window and ends, so no second page ever holds its own copy of the vault. The first
// start is driven, so its page can be read before and after.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { realpathSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { By } from "selenium-webdriver";
import { appBinary, pageUrl, sessionEnv, startWatchedApp, startXvfb, stopGroup } from "../support/desktop.mjs";
import { activate, navItem } from "../support/pageInput.mjs";
import { realInput } from "../support/realInput.mjs";

const windowTitle = "^Halvora Local$";

describe("more than one start of the app", () => {
  let xvfb;
  let app;
  let input;
  const program = realpathSync(appBinary());
  const appProcesses = async () => (await app.processes()).filter((process) => process.program === program);

  before(async () => {
    xvfb = await startXvfb();
    input = realInput(xvfb.display);
    app = await startWatchedApp(xvfb.display);
  });
  after(async () => {
    await app?.stop();
    await xvfb?.stop();
  });

  // How many app windows the display shows once it has shown `count`, or after 20 s.
  async function windowsSettledAt(count) {
    const deadline = Date.now() + 20000;
    while ((await input.windows(windowTitle)).length !== count && Date.now() < deadline) await sleep(200);
    return (await input.windows(windowTitle)).length;
  }

  // The app as a user or a launcher starts it, on the first one's display and folders, and on
  // `bus` when given.
  function startAgain(args, bus) {
    const env = sessionEnv({ display: xvfb.display, root: app.root, isolated: true, extra: {} });
    if (bus) env.DBUS_SESSION_BUS_ADDRESS = bus;
    const child = spawn(appBinary(), args, { env, stdio: ["ignore", "pipe", "pipe"], detached: true });
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => (output += chunk));
    const ended = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal })));
    return { child, ended, output: () => output };
  }

  test("shows the running window and ends with 0, with or without arguments; the first page stays as it was", async () => {
    const [first, ...others] = await appProcesses();
    assert.ok(first, "the driven app runs");
    assert.deepEqual(others, []);
    const bus = first.env.DBUS_SESSION_BUS_ADDRESS;
    assert.ok(bus, "the app runs on a session bus of its own");

    // What a reload or a second page would not have: a value in this page, and a screen left open.
    const { driver } = app;
    await driver.executeScript("window.__firstPage = 'still here'");
    await activate(driver, await driver.findElement(By.xpath(navItem("Context"))));
    const heading = () => driver.executeScript("return document.querySelector('.topbar h1').textContent.trim()");
    await driver.wait(async () => (await heading()) === "Context", 10000, "the Context screen shows");

    // A plain start, one with an argument of its own, and one with a file, as a file manager passes
    // it. Each finds another window in front, holding the keyboard, and brings the app's forward.
    const [shown] = await input.windows(windowTitle);
    const other = spawn("xmessage", ["-title", "Another app", "in front"], {
      env: { ...process.env, DISPLAY: xvfb.display },
      stdio: "ignore",
      detached: true,
    });
    try {
      assert.ok(await input.showsWindow("^Another app$", 10000), "the other window shows");
      const [front] = await input.windows("^Another app$");
      for (const args of [[], ["--new-window"], [path.join(app.root, "conversations.json")]]) {
        await input.focus(front);
        assert.equal(await input.focused(), front);
        const second = startAgain(args, bus);
        const ended = await Promise.race([second.ended, sleep(20000).then(() => null)]);
        if (!ended) await stopGroup(second.child);
        assert.deepEqual(ended, { code: 0, signal: null }, `the start with [${args}] ended\n${second.output()}`);
        const deadline = Date.now() + 10000;
        while ((await input.focused()) !== shown && Date.now() < deadline) await sleep(200);
        assert.equal(await input.focused(), shown, `the start with [${args}] brought the window forward`);
      }
    } finally {
      await stopGroup(other);
    }

    assert.deepEqual((await appProcesses()).map((process) => process.pid), [first.pid], "one app process");
    assert.equal((await input.windows(windowTitle)).length, 1, "one window");
    assert.equal(await driver.getCurrentUrl(), pageUrl);
    assert.equal(await driver.executeScript("return window.__firstPage"), "still here", "the same page, not reloaded");
    assert.equal(await heading(), "Context");
    assert.deepEqual(await app.watched(), []);
  });

  // Launchers clicked twice in quick succession: neither start has a window yet when the other
  // asks, and still only one opens.
  test("two starts at once on a fresh session bus give one window, and the other ends with 0", async () => {
    const bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address"], { stdio: ["ignore", "pipe", "ignore"], detached: true });
    const starts = [];
    try {
      const address = await new Promise((resolve) => bus.stdout.once("data", (chunk) => resolve(String(chunk).trim())));
      starts.push(startAgain([], address), startAgain([], address));
      const first = await Promise.race([...starts.map((start) => start.ended), sleep(20000).then(() => null)]);
      assert.deepEqual(first, { code: 0, signal: null }, starts.map((start) => start.output()).join("\n"));
      assert.equal(await windowsSettledAt(2), 2, "the driven window and one more");
      await sleep(2000);
      assert.equal(starts.filter((start) => start.child.exitCode === null).length, 1, "one start still runs");
      assert.equal((await input.windows(windowTitle)).length, 2);
    } finally {
      for (const start of starts) await stopGroup(start.child);
      await stopGroup(bus);
    }
    assert.equal(await windowsSettledAt(1), 1);
  });

  // A driven start runs for a driver of its own. Without a session bus GApplication cannot ask
  // for the running window, so a user's start then opens one of its own (the vault folder's lock
  // keeps the two saves apart): it must still start rather than fail to register.
  for (const [name, args, onBus] of [
    ["a driven start", ["--automation"], true],
    ["a start without a session bus", [], false],
  ]) {
    test(`${name} runs beside it with a window of its own`, async () => {
      const [first] = await appProcesses();
      const other = startAgain(args, onBus ? first.env.DBUS_SESSION_BUS_ADDRESS : undefined);
      try {
        assert.equal(await windowsSettledAt(2), 2, `a second window showed\n${other.output()}`);
        assert.equal(other.child.exitCode, null, "the second start still runs");
      } finally {
        await stopGroup(other.child);
      }
      assert.equal(await windowsSettledAt(1), 1);
    });
  }
});
