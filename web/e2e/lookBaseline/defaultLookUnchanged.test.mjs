// The default look, pixel for pixel, as it would be without the desktop's looks: this tree's
// page with the commits that brought them taken back out, compiled into a second app from this
// tree's shell, and both apps taken through the same walk in one run: every screen, the rhythm
// cards, the suggested people and both dialogs, at both window sizes and at 200 %. (The page of
// the commit before them would also differ by every screen changed since for other reasons.)
// Two runs of one app differ by a level here and there where WebKit paints with the GPU (Mesa's
// software GL here) or on painting threads, so both apps paint with Skia on the CPU on one
// thread; each screenshot is of the page drawn afresh, at the scroll positions of the first
// walk's; and the page's scroll bars, which the engine draws and fades on its own clock (and the
// top bar's blur then spreads), are hidden in both. Two walks of one app then match to the pixel
// but for a few pixels of a dialog's blurred backdrop, a level apart.
// Not part of `make test`, which would fail it at the first change anyone makes to a screen;
// run it (in a network namespace, like the desktop suite) after a change to the look:
//   cd web && unshare -n sh -c 'ip link set lo up && exec node --test e2e/lookBaseline/'
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { readFile } from "node:fs/promises";
import { promisify } from "node:util";
import { setTimeout as sleep } from "node:timers/promises";
import { after, before, describe, it } from "node:test";
import { appBinary, launchApp, startXvfb } from "../support/desktop.mjs";
import { desktopWalker } from "../support/desktopWalker.mjs";
import { buildAppWithout } from "../support/lookBaseline.mjs";
import { inEachLook } from "../support/looks.mjs";
import { decodePng } from "../support/png.mjs";
import { pictureFolder, shotName, walkStates } from "../support/screenWalk.mjs";

// What brought the looks into the page: its colours named in one palette (79e3c16), the dark and
// high-contrast sheets (a3bce0b, 8574701), high contrast keyed on the shell's attribute (79520f5),
// the companion's one-column layout for large text (8a68ccf).
const lookCommits = ["79e3c16", "a3bce0b", "8574701", "79520f5", "8a68ccf"];

const deterministicPainting = { WEBKIT_SKIA_ENABLE_CPU_RENDERING: "1", WEBKIT_SKIA_CPU_PAINTING_THREADS: "0" };

// Runs in the page: hides the scroll bars the engine draws; the page styles none of its own.
function hideScrollBars() {
  const style = document.createElement("style");
  style.textContent = "* { scrollbar-width: none !important; } ::-webkit-scrollbar { display: none !important; }";
  document.head.append(style);
}

/**
 * Runs in the page: draws it afresh, from a new layout, at the scroll positions `wanted` gives
 * (by each scrolled area's classes and order), or at its own where none is given; gives those.
 * Zoomed in step by step, a page keeps traces of the steps between (its scroll anchored to a
 * fraction of a pixel, a picture scaled for another size) that differ from run to run.
 */
function redrawAt(wanted) {
  const areas = [...document.querySelectorAll("*")].filter((element) => element.scrollTop > 0 || element.scrollHeight > element.clientHeight);
  const seen = new Map();
  const positions = areas.map((area) => {
    const name = `${area.tagName}.${area.classList.value}`;
    seen.set(name, (seen.get(name) ?? 0) + 1);
    const key = `${name}#${seen.get(name)}`;
    return [area, key, wanted?.[key] ?? area.scrollTop];
  });
  const root = document.getElementById("root");
  root.style.display = "none";
  void root.offsetHeight;
  root.style.display = "";
  // From the top, so that each area lands on the same whole pixel in every run, where a zoom may
  // have left it between two.
  for (const [area, , top] of positions) {
    area.scrollTo({ top: 0, behavior: "instant" });
    area.scrollTo({ top, behavior: "instant" });
  }
  return Object.fromEntries(positions.map(([, key, top]) => [key, top]));
}

/** The pixels two screenshots differ in, those by more than one level, and the box around them. */
function difference(pngA, pngB) {
  const [a, b] = [pngA, pngB].map(decodePng);
  if (a.width !== b.width || a.height !== b.height) return { pixels: Infinity, beyondOneLevel: Infinity, box: `${a.width}x${a.height} against ${b.width}x${b.height}` };
  let pixels = 0;
  let beyondOneLevel = 0;
  const box = { left: Infinity, top: Infinity, right: -1, bottom: -1 };
  for (let y = 0; y < a.height; y++) {
    for (let x = 0; x < a.width; x++) {
      const [p, q] = [a.pixel(x, y), b.pixel(x, y)];
      const most = Math.max(...p.map((value, i) => Math.abs(value - q[i])));
      if (most === 0) continue;
      pixels += 1;
      if (most > 1) beyondOneLevel += 1;
      Object.assign(box, { left: Math.min(box.left, x), top: Math.min(box.top, y), right: Math.max(box.right, x), bottom: Math.max(box.bottom, y) });
    }
  }
  return { pixels, beyondOneLevel, box: `${box.left},${box.top}–${box.right},${box.bottom}` };
}

// Two walks of one app still differ in a few pixels of a dialog's blurred backdrop, by one level
// of one channel: what differs by no more than that, in no more pixels than this, is no change.
const oneLevelNoise = 50;

describe("the default look against the page without the desktop's looks", () => {
  let xvfb;
  let pictures;
  let appWithout;
  before(async () => {
    appWithout = await buildAppWithout(lookCommits, "build/native-look-baseline");
    xvfb = await startXvfb();
    pictures = pictureFolder();
  });
  after(async () => {
    await xvfb?.stop();
    pictures?.remove();
  });

  // Walks `binary`'s page through every state and each window size; gives the screenshots and
  // the scroll positions they were taken at by name. With `scrolled`, another walk's positions,
  // each screenshot is taken at the same positions as that walk's.
  async function walk(binary, label, scrolled) {
    // The pointer off the window, so that nothing is drawn as under it.
    await promisify(execFile)("xdotool", ["mousemove", "1599", "999"], { env: { ...process.env, DISPLAY: xvfb.display } });
    const app = await launchApp({ display: xvfb.display, binary, env: deterministicPainting });
    const shots = new Map();
    try {
      await app.waitForStartup();
      await app.driver.executeScript(`(${hideScrollBars})()`);
      const walker = desktopWalker(app.driver);
      for (const state of walkStates) {
        await state.reach(walker, pictures.folder);
        await inEachLook(app.driver, xvfb.display, async (size) => {
          const name = `${size}-${shotName(state)}`;
          // No caret blinking in a focused field, and once drawn afresh, every entrance ended and
          // the pictures scaled anew repainted in their full quality.
          await app.driver.executeScript("document.activeElement?.blur()");
          const positions = await app.driver.executeScript(`return (${redrawAt})(arguments[0])`, scrolled?.get(name)?.positions ?? null);
          await sleep(1500);
          shots.set(name, { png: await readFile(await app.screenshot(`default-look-${label}-${name}`)), positions });
        });
      }
    } finally {
      await app.stop();
    }
    return shots;
  }

  it("shows every screen and dialog at both window sizes and 200 % exactly as without them", async (t) => {
    const now = await walk(appBinary(), "now");
    const then = await walk(appWithout, "without", now);
    assert.deepEqual([...now.keys()], [...then.keys()]);
    const compared = [...now.keys()].map((name) => ({ name, ...difference(now.get(name).png, then.get(name).png) }));
    const described = ({ name, pixels, beyondOneLevel, box }) => `${name}: ${pixels} pixels (${beyondOneLevel} by more than one level) in ${box}`;
    for (const differing of compared.filter(({ pixels }) => pixels > 0)) t.diagnostic(described(differing));
    const changed = compared.filter(({ pixels, beyondOneLevel }) => beyondOneLevel > 0 || pixels > oneLevelNoise).map(described);
    assert.deepEqual(changed, []);
    t.diagnostic(`${compared.length} screenshots compared, ${compared.filter(({ pixels }) => pixels === 0).length} identical to the pixel`);
  });
});
