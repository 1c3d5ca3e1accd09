// The four looks a desktop can ask for, each with the bounds its texts and focus rings are held
// to, and the two measurements of them: every text against what it really sits on, and the focus
// ring of every Tab stop against what surrounds it. The same in Chromium's preview and in the real
// app: `run(fn, arg)` runs a function in the page and gives its result, `pressTab()` presses Tab
// as a person does.
import { measureContrast } from "./contrast.mjs";

// High contrast asks 7:1 of every text and a ring of 3 px; the others AA's 4.5:1, 3:1 for large
// text, and a ring of 2 px. A ring stands at 3:1 against what surrounds it in every look.
const aa = { normal: 4.5, large: 3, ring: 2 };
const more = { normal: 7, large: 7, ring: 3 };

/** `media` as Chromium's emulation takes it; `dark` and `moreContrast` as the desktop says them. */
export const looks = [
  { name: "light", dark: false, moreContrast: false, bounds: aa },
  { name: "dark", dark: true, moreContrast: false, bounds: aa },
  { name: "light-contrast", dark: false, moreContrast: true, bounds: more },
  { name: "dark-contrast", dark: true, moreContrast: true, bounds: more },
].map((look) => ({
  ...look,
  media: { colorScheme: look.dark ? "dark" : "light", contrast: look.moreContrast ? "more" : "no-preference" },
}));

export const describeText = (text) => `"${text.text}" at ${text.where}: ${text.fg} on ${text.bg} is ${text.ratio.toFixed(2)}:1`;

/** Every text measured; the faults and the lowest ratio found. */
export async function textContrast(run, bounds) {
  const { texts } = await run(measureContrast, { all: true, ...bounds });
  const lowest = texts.reduce((low, text) => (!low || text.ratio < low.ratio ? text : low), null);
  const faults = texts.filter((text) => text.ratio < text.need).map((text) => `color-contrast ${describeText(text)}, below ${text.need}:1`);
  return { faults, lowest };
}

// Runs in the page after each Tab: whether focus has come round to the first stop again.
function cameRound() {
  const stop = document.activeElement;
  if (!stop || stop === document.body) return false;
  if (window.firstTabStop === stop) return true;
  window.firstTabStop ??= stop;
  return false;
}

function forgetFirstStop() {
  delete window.firstTabStop;
}

/**
 * Walks the Tab order once round; each stop's ring must be solid, wide enough for the look, and
 * 3:1 against what surrounds it.
 */
export async function ringContrast(run, pressTab, bounds) {
  const faults = [];
  let lowest = null;
  await run(forgetFirstStop);
  for (let step = 0; step < 120; step += 1) {
    await pressTab();
    if (await run(cameRound)) return { faults, lowest };
    const { ring } = await run(measureContrast, { texts: false });
    if (!ring) continue;
    if (!lowest || ring.ratio < lowest.ratio) lowest = ring;
    if (ring.style !== "solid" || ring.width < bounds.ring || ring.ratio < 3) {
      faults.push(`focus ring at "${ring.where}": ${ring.style} ${ring.width}px, ${ring.ratio.toFixed(2)}:1 against its surroundings`);
    }
  }
  return { faults: [...faults, "the Tab order never came round to its first stop"], lowest };
}
