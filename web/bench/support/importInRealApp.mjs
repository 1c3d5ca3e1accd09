// Imports one file in the real app (WebKitGTK under Xvfb): the file goes to the card's input as
// a user's pick does, and the page times from its change event to the success notice. Beside
// it, a floor run by the same page on the same File right after (`window.__benchFloor`, defined
// by the bench's floor script). Also measured: the longest gap between painted frames during the
// import, and the web process's peak memory above idle against the floor's, each taken in a
// fresh app so one measurement's leftovers never weigh on the other.
//
// Run inside a network namespace of its own (scripts/bench-all does): the driver listens on
// loopback and the app asks the model service's port.
import { closeSync, existsSync, mkdtempSync, openSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { By } from "selenium-webdriver";
import { launchApp, startXvfb } from "../../e2e/support/desktop.mjs";

// The web process of this app: the one WebKit started with this session's home folder.
function webProcessOf(root) {
  for (const pid of readdirSync("/proc")) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      if (!readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("WebKitWebProces")) continue;
      if (readFileSync(`/proc/${pid}/environ`, "utf8").includes(`HOME=${join(root, "home")}`)) return pid;
    } catch {
      // gone, or not ours
    }
  }
  throw new Error("the app's web process was not found");
}

const statusField = (pid, field) =>
  Number(new RegExp(`${field}:\\s+(\\d+) kB`).exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]) * 1024;

// The kernel keeps the peak resident size (VmHWM); writing 5 to clear_refs starts it again from
// now, so the peak of one piece of work is read exactly, without sampling.
async function peakAboveIdle(pid, work) {
  await sleep(500);
  const idle = statusField(pid, "VmRSS");
  writeFileSync(`/proc/${pid}/clear_refs`, "5");
  const value = await work();
  return { value, aboveIdle: statusField(pid, "VmHWM") - idle };
}

// A driven app keeps WebKit's default frame transport, for WebDriver's screenshots; started
// by a user, it leaves the DMA-BUF renderer where no GPU render node can be opened
// (renderer_choice.gtk.cpp). The benchmark measures the window users get.
function usersFrameTransport() {
  if (process.env.WEBKIT_DISABLE_DMABUF_RENDERER !== undefined) return {};
  const nodes = existsSync("/dev/dri") ? readdirSync("/dev/dri").filter((name) => name.startsWith("renderD")) : [];
  const openable = nodes.some((name) => {
    try {
      closeSync(openSync(`/dev/dri/${name}`, "r+"));
      return true;
    } catch {
      return false;
    }
  });
  return openable ? {} : { WEBKIT_DISABLE_DMABUF_RENDERER: "1" };
}

async function freshApp(display) {
  const app = await launchApp({ display, env: usersFrameTransport() });
  await app.waitForStartup();
  await app.driver.manage().setTimeouts({ script: 300_000 });
  // The page settles (status answered, fonts in) before anything is measured.
  await sleep(1500);
  return app;
}

// Page-side probes: the change event's time, painted frames, and the notice's arrival.
const armImport = (success) => `
  const probe = window.__importProbe = { start: 0, end: 0, frames: [] };
  // The page empties its input once the import is done; the File itself is kept for the floor.
  document.addEventListener("change", (event) => {
    if (probe.start) return;
    probe.start = performance.now();
    window.__benchFile = event.target.files[0];
  }, true);
  const frame = (t) => { probe.frames.push(performance.now()); if (!probe.end) requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
  new MutationObserver((changes, observer) => {
    if (probe.start && document.body.textContent.includes(${JSON.stringify(success)})) {
      probe.end = performance.now();
      observer.disconnect();
    }
  }).observe(document.body, { subtree: true, childList: true, characterData: true });`;

const IMPORT_RESULT = `
  const done = arguments[arguments.length - 1];
  const probe = window.__importProbe;
  const wait = () => probe.end ? report() : setTimeout(wait, 20);
  const report = () => {
    const inside = probe.frames.filter((t) => t >= probe.start && t <= probe.end);
    const edges = [probe.start, ...inside, probe.end];
    let gap = 0;
    for (let i = 1; i < edges.length; i++) gap = Math.max(gap, edges[i] - edges[i - 1]);
    let at = 0;
    for (let i = 1; i < edges.length; i++) if (edges[i] - edges[i - 1] === gap) at = edges[i - 1] - probe.start;
    done({ ms: probe.end - probe.start, longestFrameGapMs: gap, gapAtMs: at, frames: inside.length });
  };
  wait();`;

// The floor answers { ms, count }: its time, and how many items it read, so a floor that
// skipped work shows.
const FLOOR = `
  const done = arguments[arguments.length - 1];
  Promise.resolve()
    .then(() => window.__benchFloor(window.__benchFile))
    .then(done, (error) => done({ error: String(error) }));`;

// The longest gap between frames of the idle page over two seconds: on a busy machine frames
// slip even with no work, and this is how far.
const IDLE_FRAMES = `
  const done = arguments[arguments.length - 1];
  const frames = [];
  const start = performance.now();
  const frame = () => {
    frames.push(performance.now());
    if (performance.now() - start < 2000) requestAnimationFrame(frame);
    else {
      let gap = 0;
      for (let i = 1; i < frames.length; i++) gap = Math.max(gap, frames[i] - frames[i - 1]);
      done(gap);
    }
  };
  requestAnimationFrame(frame);`;

async function floorIn(app, floorScript) {
  await app.driver.executeScript(floorScript);
  const floor = await app.driver.executeAsyncScript(FLOOR);
  if (floor.error) throw new Error(`the floor failed: ${floor.error}`);
  return floor;
}

async function importRound(display, { input, chooser, success, floorScript }) {
  const app = await freshApp(display);
  try {
    const pid = webProcessOf(app.root);
    const idleFrameGapMs = await app.driver.executeAsyncScript(IDLE_FRAMES);
    await app.driver.executeScript(armImport(success));
    const { value: imported, aboveIdle } = await peakAboveIdle(pid, async () => {
      await app.driver.findElement(By.css(`input[data-chooser='${chooser}']`)).sendKeys(input);
      return app.driver.executeAsyncScript(IMPORT_RESULT);
    });
    const floor = await floorIn(app, floorScript);
    return { ...imported, peakAboveIdle: aboveIdle, floorMs: floor.ms, floorCount: floor.count, idleFrameGapMs };
  } catch (error) {
    throw new Error(`${error.message}\n--- app output ---\n${app.output()}`);
  } finally {
    await app.stop();
  }
}

async function floorRound(display, { input, floorScript }) {
  const app = await freshApp(display);
  try {
    const pid = webProcessOf(app.root);
    await app.driver.executeScript(
      `const input = document.createElement("input"); input.type = "file"; input.id = "bench-file";
       input.hidden = true; document.body.append(input);`,
    );
    await app.driver.findElement(By.css("#bench-file")).sendKeys(input);
    await app.driver.executeScript(`window.__benchFile = document.querySelector("#bench-file").files[0];`);
    // The floor's script is parsed before the idle mark: its code is the page's, not the work's.
    await app.driver.executeScript(floorScript);
    const { value: floor, aboveIdle } = await peakAboveIdle(pid, () => app.driver.executeAsyncScript(FLOOR));
    if (floor.error) throw new Error(`the floor failed: ${floor.error}`);
    return { ms: floor.ms, peakAboveIdle: aboveIdle };
  } finally {
    await app.stop();
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mib = (bytes) => `${(bytes / 1048576).toFixed(0)} MiB`;
const ms = (value) => `${value.toFixed(0)} ms`;

/**
 * Writes the input (`prepare(folder)` answers { input, what }: its path, in a temporary folder
 * removed afterwards, and the words that name it), imports it through
 * `input[data-chooser=<chooser>]` until the page shows `success`, in interleaved rounds with the
 * floor (`floorScript` defines `window.__benchFloor(file)`), and prints the medians. `floor`
 * says what the floor does; `aim` is the ratio the import should stay under, where one is set.
 */
export async function benchImportInApp({ prepare, chooser, success, floorScript, floor, aim, memoryAim = "import ≤ floor" }) {
  const rounds = Number(process.env.HALVORA_BENCH_ROUNDS ?? 3);
  const folder = mkdtempSync(join(tmpdir(), "halvora-bench-"));
  const xvfb = await startXvfb();
  try {
    const { input, what } = await prepare(folder);
    const options = { input, chooser, success, floorScript };
    const imports = [];
    const floors = [];
    // Interleaved, and each kind goes first in turn, so drift of the shared machine falls on both.
    for (let round = 0; round < rounds; round++) {
      if (round % 2 === 0) {
        imports.push(await importRound(xvfb.display, options));
        floors.push(await floorRound(xvfb.display, options));
      } else {
        floors.push(await floorRound(xvfb.display, options));
        imports.push(await importRound(xvfb.display, options));
      }
    }

    const importMs = median(imports.map((run) => run.ms));
    const floorMs = median(imports.map((run) => run.floorMs));
    const gapMs = median(imports.map((run) => run.longestFrameGapMs));
    const importPeak = median(imports.map((run) => run.peakAboveIdle));
    const floorPeak = median(floors.map((run) => run.peakAboveIdle));
    const transport = usersFrameTransport().WEBKIT_DISABLE_DMABUF_RENDERER ? "no GPU render node: WebKit's older renderer" : "WebKit's default renderer";
    console.log(`${what}, ${rounds} rounds, medians, the real app (WebKitGTK, ${transport})`);
    console.log(`import    change event → success notice  ${ms(importMs).padStart(9)}`);
    console.log(`baseline  ${floor}, same page  ${ms(floorMs).padStart(9)}   (fresh page: ${ms(median(floors.map((run) => run.ms)))}; ${imports[0].floorCount} read)`);
    console.log(`import ÷ baseline: ${(importMs / floorMs).toFixed(2)}×${aim ? `   (aim ≤ ${aim}×)` : ""}`);
    console.log(`longest gap between painted frames during the import: ${ms(gapMs)}   (aim ≤ 100 ms)`);
    for (const run of imports) {
      console.log(`  run: ${ms(run.longestFrameGapMs)} at ${ms(run.gapAtMs)} into the import, ${run.frames} frames; idle page, 2 s: ${ms(run.idleFrameGapMs)}`);
    }
    console.log(`web process peak above idle: import +${mib(importPeak)}, floor +${mib(floorPeak)}   (aim: ${memoryAim})`);
  } finally {
    await xvfb.stop();
    rmSync(folder, { recursive: true, force: true });
  }
}
