// Drives the real desktop app: a private Xvfb display, WebKitWebDriver on a free port, and the
// app started by the driver with --automation, each run with its own temporary home folders.
import { execFile, spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { mkdir, mkdtemp, readdir, readFile, readlink, rm, writeFile, chmod } from "node:fs/promises";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { setTimeout as sleep } from "node:timers/promises";
import { WebDriver } from "selenium-webdriver";
import { Executor, HttpClient } from "selenium-webdriver/http/index.js";

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
export const artifactsDir = path.join(repoRoot, "build/test-artifacts/desktop");
export const pageUrl = "halvora://localhost/index.html";

/**
 * A built program: HALVORA_BUILD_DIR/bin when set (a build tree of one's own, for trying a
 * change without touching the shared one), else build/bin (what `make build` links) or, before
 * that link exists, the build tree.
 */
function builtProgram(name) {
  const candidates = process.env.HALVORA_BUILD_DIR
    ? [path.resolve(repoRoot, process.env.HALVORA_BUILD_DIR, "bin", name)]
    : [`build/bin/${name}`, `build/native/bin/${name}`].map((candidate) => path.join(repoRoot, candidate));
  const found = candidates.find((candidate) => existsSync(candidate));
  if (!found) throw new Error(`${name} is not built: run \`make build\` first`);
  return found;
}

export const appBinary = () => builtProgram("halvora-local");
export const invokeBinary = () => builtProgram("halvora-invoke");
/** The start-up benchmark's baseline: the emptiest WebKitGTK window (native/bench/empty_window). */
export const emptyWindowBinary = () => builtProgram("empty-webkit-window");

export async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function waitFor(check, { timeoutMs, what }) {
  const deadline = Date.now() + timeoutMs;
  let lastError;
  while (Date.now() < deadline) {
    try {
      const value = await check();
      if (value) return value;
    } catch (error) {
      lastError = error;
    }
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}${lastError ? `: ${lastError.message}` : ""}`);
}

// Stops a process started with `detached: true` together with everything it started.
export async function stopGroup(child, graceMs = 3000) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once("exit", resolve));
  const signal = (name) => {
    try {
      process.kill(-child.pid, name);
    } catch {
      // already gone
    }
  };
  signal("SIGTERM");
  const timer = sleep(graceMs).then(() => signal("SIGKILL"));
  await Promise.race([exited, timer]);
  await exited;
}

/**
 * The processes descended from `pid`, each with its program's path and its environment, read
 * from /proc: what a run started, found without looking at anything else on the machine.
 */
export async function descendants(pid) {
  const parents = new Map();
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = await readFile(`/proc/${entry}/stat`, "utf8").catch(() => null);
    // The parent is the second field after the command name, which may itself hold spaces.
    if (stat) parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
  }
  const found = [];
  for (let level = [pid]; level.length > 0; ) {
    level = [...parents].filter(([, parent]) => level.includes(parent)).map(([child]) => child);
    for (const child of level) {
      const program = await readlink(`/proc/${child}/exe`).catch(() => null);
      const environ = await readFile(`/proc/${child}/environ`, "utf8").catch(() => "");
      const env = Object.fromEntries(
        environ.split("\0").filter(Boolean).map((line) => [line.slice(0, line.indexOf("=")), line.slice(line.indexOf("=") + 1)]),
      );
      found.push({ pid: child, program, env });
    }
  }
  return found;
}

/**
 * A virtual display of its own. Runs in separate network namespaces cannot see each other's
 * abstract X sockets, so Xvfb's own choice (the lowest free number) lands them on the same
 * display, and the first to exit removes the other's socket file and lock, which the app's
 * sandboxed web process needs. A number drawn from a wide range keeps such runs apart; Xvfb
 * still refuses one whose lock is held, and then another is drawn.
 */
export async function startXvfb() {
  for (let attempt = 0; ; attempt++) {
    const number = 1000 + Math.floor(Math.random() * 30000);
    try {
      return await startXvfbOn(number);
    } catch (error) {
      if (attempt >= 5) throw error;
    }
  }
}

async function startXvfbOn(displayNumber) {
  const xvfb = spawn("Xvfb", [`:${displayNumber}`, "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
    detached: true,
  });
  let stderr = "";
  xvfb.stderr.on("data", (chunk) => (stderr += chunk));
  const number = await new Promise((resolve, reject) => {
    let text = "";
    xvfb.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(text.trim());
    });
    xvfb.once("exit", (code) => reject(new Error(`Xvfb ended (${code}): ${stderr}`)));
  });
  return {
    display: `:${number}`,
    stop: () => stopGroup(xvfb),
  };
}

export function sessionEnv({ display, root, isolated, extra }) {
  const folders = isolated
    ? {
        HOME: path.join(root, "home"),
        XDG_DATA_HOME: path.join(root, "data"),
        XDG_CONFIG_HOME: path.join(root, "config"),
        XDG_CACHE_HOME: path.join(root, "cache"),
      }
    : {};
  // Cairo rendering saves memory under Xvfb; no accessibility bus, which nothing here reads.
  const env = { ...process.env, DISPLAY: display, ...folders, GSK_RENDERER: "cairo", GTK_A11Y: "none", ...extra };
  delete env.WAYLAND_DISPLAY;
  delete env.DBUS_SESSION_BUS_ADDRESS;
  return env;
}

/** The app on `display`, its start-up finished and its page's reports being recorded. */
export async function startWatchedApp(display, options = {}) {
  const app = await launchApp({ display, ...options });
  await app.waitForStartup();
  await app.watchPage();
  return app;
}

/**
 * Starts the real app through WebKitWebDriver and waits for its page.
 * Options: `display` (from startXvfb), `env` (added to the app's environment), `recordExit`
 * (run the app through a wrapper that writes its exit status, for tests that close it),
 * `root` (reuse a temporary folder, e.g. to start again on the same vault), `isolated` (false:
 * the user's real folders, for the headless `make run`), `binary` (another program than the
 * built one, e.g. the installed package's), `bus` (the address of a session bus the test started,
 * e.g. with a scripted desktop portal on it, in place of one of the driver's own).
 */
export async function launchApp({ display, env = {}, recordExit = false, root, isolated = true, binary, bus } = {}) {
  const ownRoot = root === undefined;
  root ??= await mkdtemp(path.join(os.tmpdir(), "halvora-desktop-"));
  if (isolated) {
    for (const dir of ["home", "data", "config", "cache"]) await mkdir(path.join(root, dir), { recursive: true });
  }

  binary ??= appBinary();
  const exitFile = path.join(root, "exit-status");
  if (recordExit) {
    await rm(exitFile, { force: true });
    const wrapper = path.join(root, "record-exit.sh");
    await writeFile(
      wrapper,
      `#!/bin/sh\n"$HALVORA_APP" "$@"\necho $? > "$HALVORA_EXIT_FILE"\n`,
    );
    await chmod(wrapper, 0o755);
    env = { ...env, HALVORA_APP: binary, HALVORA_EXIT_FILE: exitFile };
    binary = wrapper;
  }

  const port = await freePort();
  // A session bus of its own, ended with the driver, so nothing is left running.
  const [command, ...args] = [...(bus ? [] : ["dbus-run-session", "--"]), "WebKitWebDriver", `--port=${port}`];
  const driverProcess = spawn(command, args, {
    env: { ...sessionEnv({ display, root, isolated, extra: env }), ...(bus && { DBUS_SESSION_BUS_ADDRESS: bus }) },
    stdio: ["ignore", "pipe", "pipe"],
    detached: true,
  });
  let output = "";
  driverProcess.stdout.on("data", (chunk) => (output += chunk));
  driverProcess.stderr.on("data", (chunk) => (output += chunk));

  const server = `http://127.0.0.1:${port}`;
  let driver;
  try {
    await waitFor(async () => (await fetch(`${server}/status`)).ok, { timeoutMs: 10000, what: "WebKitWebDriver" });
    driver = await WebDriver.createSession(new Executor(new HttpClient(server)), {
      "webkitgtk:browserOptions": { binary, args: ["--automation"] },
    });
    await waitFor(
      () => driver.executeScript("return document.readyState === 'complete' && location.href"),
      { timeoutMs: 20000, what: "the page to load" },
    );
  } catch (error) {
    await stopGroup(driverProcess);
    if (ownRoot) await rm(root, { recursive: true, force: true });
    throw new Error(`${error.message}\n--- driver and app output ---\n${output}`);
  }

  const app = {
    driver,
    root,
    dataDir: isolated ? path.join(root, "data", "app.halvora.local") : undefined,
    configDir: isolated ? path.join(root, "config", "app.halvora.local") : undefined,
    /** What the driver and the app wrote on their standard output and error so far. */
    output: () => output,
    /** The driver's session bus and everything started under it, the app among them. */
    processes: () => descendants(driverProcess.pid),

    /** Calls the bridge as the page does; settles with {ok, value} or {ok: false, error, type}. */
    invoke(command, args) {
      return driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         const call = arguments[1] === null ? window.__HALVORA_BRIDGE__.invoke(arguments[0])
                                            : window.__HALVORA_BRIDGE__.invoke(arguments[0], arguments[1]);
         call.then((value) => done({ ok: true, value }),
                   (error) => done({ ok: false, error, type: typeof error }));`,
        command,
        args ?? null,
      );
    },

    /**
     * Clicks through the page's own DOM. With Debian's GTK 4 WebKit, WebDriver element clicks and
     * input actions answer "unsupported operation" (the distribution builds WebDriver input
     * support into its GTK 3 library only).
     */
    click(element) {
      return driver.executeScript("arguments[0].click()", element);
    },

    /**
     * Makes sure the page's reports are being recorded. The app, when driven, records console
     * errors, uncaught errors and content policy violations from the start of every page load
     * (window.__halvoraWatch), so start-up problems are seen too; this only checks it is there.
     */
    async watchPage() {
      if (!(await driver.executeScript("return Array.isArray(window.__halvoraWatch)"))) {
        throw new Error("the app does not record its page's reports: is it built from this tree?");
      }
    },
    /** Everything recorded since the current page began to load. */
    watched() {
      return driver.executeScript("return window.__halvoraWatch ?? []");
    },

    /**
     * Waits until what a screenshot shows is what a user sees: every image loaded and decoded,
     * then two frames painted. WebKit decodes large images off the painting path, and a
     * snapshot taken just after they arrive shows them as empty boxes.
     */
    settle() {
      return driver.executeAsyncScript(`
        const done = arguments[arguments.length - 1];
        const loaded = (image) => image.complete ? Promise.resolve()
          : new Promise((resolve) => { image.addEventListener("load", resolve, { once: true });
                                       image.addEventListener("error", resolve, { once: true }); });
        Promise.all([...document.images].map((image) => loaded(image).then(() => image.decode()).catch(() => {})))
          .then(() => requestAnimationFrame(() => requestAnimationFrame(() => done())));`);
    },

    /**
     * The vault as the back end reads it from disk under this session's folders and key, as the
     * next start of the app would (isolated sessions only).
     */
    async sealedSnapshot() {
      const { stdout } = await promisify(execFile)(invokeBinary(), ["load_vault"], {
        env: {
          ...process.env,
          HOME: path.join(root, "home"),
          XDG_DATA_HOME: path.join(root, "data"),
          XDG_CONFIG_HOME: path.join(root, "config"),
        },
        maxBuffer: 16 * 1024 * 1024,
      });
      return JSON.parse(stdout);
    },

    /** Waits until the page says its start-up has finished (data-startup="done"). */
    waitForStartup(timeoutMs = 20000) {
      return waitFor(
        () => driver.executeScript("return document.documentElement.dataset.startup === 'done'"),
        { timeoutMs, what: 'data-startup="done"' },
      );
    },

    async screenshot(name) {
      await app.settle();
      await mkdir(artifactsDir, { recursive: true });
      const file = path.join(artifactsDir, `${name}.png`);
      await writeFile(file, Buffer.from(await driver.takeScreenshot(), "base64"));
      return file;
    },

    /** The app's exit status once it has ended (recordExit only), or null if it has not. */
    async exitStatus(timeoutMs = 10000) {
      const { readFile } = await import("node:fs/promises");
      try {
        const text = await waitFor(() => readFile(exitFile, "utf8").catch(() => ""), {
          timeoutMs,
          what: "the app to exit",
        });
        return Number(text.trim());
      } catch {
        return null;
      }
    },

    async stop() {
      await Promise.race([driver.quit().catch(() => {}), sleep(5000)]);
      await stopGroup(driverProcess);
      if (ownRoot) await rm(root, { recursive: true, force: true });
    },
  };
  return app;
}
