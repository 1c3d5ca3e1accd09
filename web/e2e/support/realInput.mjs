// Drives the real app as a person does, for what WebDriver cannot reach. A view under automation
// never shows a file or folder chooser (WebKit's automation session answers the page's request
// itself, and cancels it), so a test of the system's choosers runs the app without the driver
// and gives it pointer and key input through the X server (XTEST, by xdotool).
import { execFile, spawn } from "node:child_process";
import { setTimeout as sleep } from "node:timers/promises";
import { promisify } from "node:util";
import { appBinary, sessionEnv, stopGroup } from "./desktop.mjs";

/** The app started as a user starts it (no --automation), on the temporary folders of `root`. */
export function startUndrivenApp({ display, root }) {
  const child = spawn("dbus-run-session", ["--", appBinary()], {
    env: sessionEnv({ display, root, isolated: true, extra: {} }),
    stdio: ["ignore", "pipe", "pipe"],
    detached: true,
  });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  child.stderr.on("data", (chunk) => (output += chunk));
  return { output: () => output, stop: () => stopGroup(child) };
}

/** Pointer, keys and top-level windows of one X display. */
export function realInput(display) {
  const run = (args) => promisify(execFile)("xdotool", args, { env: { ...process.env, DISPLAY: display } });
  // The visible windows whose title matches `pattern` (a regular expression, as xdotool reads it).
  const windows = async (pattern) => {
    try {
      return (await run(["search", "--onlyvisible", "--name", pattern])).stdout.trim().split("\n");
    } catch {
      return []; // xdotool exits 1 when nothing matches
    }
  };
  const waitUntil = async (check, timeoutMs, what) => {
    const deadline = Date.now() + timeoutMs;
    while (Date.now() < deadline) {
      if (await check()) return true;
      await sleep(200);
    }
    throw new Error(`timed out waiting for ${what}`);
  };
  const waitForNoWindow = (pattern, timeoutMs = 10000) =>
    waitUntil(async () => (await windows(pattern)).length === 0, timeoutMs, `no window "${pattern}"`);
  return {
    // The pointer rests before it presses, and the button stays down a moment: pressed and
    // released at once, the page sees the press only when the next input arrives.
    async click(x, y) {
      await run(["mousemove", "--sync", String(Math.round(x)), String(Math.round(y))]);
      await sleep(300);
      await run(["mousedown", "1"]);
      await sleep(100);
      await run(["mouseup", "1"]);
    },
    /**
     * Puts `text` on the clipboard and presses Ctrl+V: one insertion. Typed key by key, a path
     * races GTK's completion of it, which GTK 4.18 may insert late, into the middle of the path.
     */
    async paste(text) {
      const owner = spawn("xclip", ["-quiet", "-selection", "clipboard", "-loops", "1"], {
        env: { ...process.env, DISPLAY: display },
        stdio: ["pipe", "ignore", "ignore"],
      });
      const served = new Promise((resolve) => owner.once("exit", resolve));
      owner.stdin.end(text);
      await sleep(500);
      await run(["key", "ctrl+v"]);
      // xclip ends once it has handed the text over; one that was never asked is ended here.
      const timer = setTimeout(() => owner.kill(), 5000);
      await served;
      clearTimeout(timer);
    },
    key: (...names) => run(["key", "--delay", "100", ...names]),
    /** Gives the keyboard to a window found by `windows`: there is no window manager to do it. */
    focus: (window) => run(["windowfocus", "--sync", window]),
    windows,
    /** The window that has the keyboard. */
    focused: async () => (await run(["getwindowfocus", "-f"])).stdout.trim(),
    /** True once a window titled `pattern` shows, false if none does within `timeoutMs`. */
    showsWindow: (pattern, timeoutMs) =>
      waitUntil(async () => (await windows(pattern)).length > 0, timeoutMs, pattern).catch(() => false),
    /** True once no window titled `pattern` shows, false if one still does after `timeoutMs`. */
    closesWindow: (pattern, timeoutMs) => waitForNoWindow(pattern, timeoutMs).catch(() => false),
    waitForNoWindow,
  };
}
