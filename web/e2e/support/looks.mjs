// The looks a screen is checked in: the default window, a smaller one, and 200 % zoom pressed
// through the X server as a person presses Ctrl and plus, where the page lays out at half the
// width and nothing may be cut off.
import assert from "node:assert/strict";
import { realInput } from "./realInput.mjs";
import { cutOffElementsScript } from "./reflow.mjs";

export const windowSizes = [
  { width: 1280, height: 820 },
  { width: 1000, height: 700 },
];

/** Calls `show(name)` in each look ("1280x820", "1000x700", "200pct") and leaves 100 % behind. */
export async function inEachLook(driver, display, show) {
  const window = driver.manage().window();
  const inner = (side) => driver.executeScript(`return inner${side}`);
  for (const size of windowSizes) {
    await window.setRect(size);
    await driver.wait(async () => (await inner("Height")) === size.height, 5000, "the window to resize");
    await show(`${size.width}x${size.height}`);
  }
  await window.setRect(windowSizes[0]);
  await driver.wait(async () => (await inner("Width")) === windowSizes[0].width, 5000);
  const input = realInput(display);
  const [appWindow] = await input.windows("^Halvora Local$");
  await input.focus(appWindow);
  await input.key("ctrl+plus", "ctrl+plus", "ctrl+plus", "ctrl+plus", "ctrl+plus");
  await driver.wait(async () => (await inner("Width")) === windowSizes[0].width / 2, 5000, "200 %");
  await show("200pct");
  assert.deepEqual(await driver.executeScript(cutOffElementsScript), [], "nothing is cut off at 200 %");
  await input.key("ctrl+0");
}
