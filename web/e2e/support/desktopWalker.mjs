// The preview's walk (screenWalk.mjs) in the real app, through WebDriver. Controls are pressed as
// assistive technology presses them (pageInput.mjs). A driven view never shows a file chooser, so
// a file is handed to the chooser's own input, as the driver hands files; a folder's pictures are
// made in the page with their own times, which the driver's picking would replace with its own.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { card } from "./contextScreen.mjs";
import { activate, navItem, pressAt, typeAndPressEnter } from "./pageInput.mjs";

const timeout = 30000;

// Runs in the page: whether an element of `selector` whose text is `name` is drawn.
function shown(selector, name) {
  return [...document.querySelectorAll(selector)].some((element) => element.textContent.trim() === name && element.getClientRects().length > 0);
}

// Runs in the page: whether a dialog named `name` (by its aria-labelledby) is open.
function dialogOpen(name) {
  return [...document.querySelectorAll("[role=dialog]")].some(
    (dialog) => document.getElementById(dialog.getAttribute("aria-labelledby"))?.textContent.trim() === name,
  );
}

// Runs in the page: hands `pictures` ([name, time, bytes]) to the folder chooser's input.
function pickPictures(selector, pictures) {
  const input = document.querySelector(selector);
  const picked = new DataTransfer();
  for (const [name, time, bytes] of pictures) picked.items.add(new File([new Uint8Array(bytes)], name, { type: "image/png", lastModified: time }));
  input.files = picked.files;
  input.dispatchEvent(new Event("change", { bubbles: true }));
}

/** The walker of screenWalk.mjs for the real app's `driver`. */
export function desktopWalker(driver) {
  const inPage = (fn, ...args) => driver.executeScript(`return (${fn})(...arguments)`, ...args);
  const waitInPage = (fn, args, what) => driver.wait(() => inPage(fn, ...args), timeout, what);
  const waitForHeading = (name) => waitInPage(shown, ["h1, h2, h3, h4, h5, h6, [role=heading]", name], `the heading ${name}`);
  return {
    async show(label, heading) {
      await activate(driver, await driver.findElement(By.xpath(navItem(label))));
      await waitForHeading(heading);
    },
    async send(text) {
      await typeAndPressEnter(driver, await driver.findElement(By.css("textarea[aria-label='Message Lioro']")), text);
      // One message at a time: the next waits for this one's answer, as a person's would.
      await driver.wait(() => inPage(() => !document.querySelector(".send-button").disabled), timeout, "the answer");
    },
    async choose({ input, folder }, files) {
      const selector = `input[data-chooser='${input}']`;
      if (!folder) return (await driver.findElement(By.css(selector))).sendKeys(files.join("\n"));
      const pictures = readdirSync(files).map((name) => {
        const file = join(files, name);
        return [name, statSync(file).mtimeMs, [...readFileSync(file)]];
      });
      await inPage(pickPictures, selector, pictures);
    },
    press: (name, cardTitle) => pressAt(driver, `${cardTitle ? card(cardTitle) : ""}//button[normalize-space(.)='${name}']`),
    until: (check) => waitInPage(check, [], "the page"),
    waitFor: (css) => waitInPage((selector) => document.querySelector(selector) !== null, [css], css),
    waitForHeading,
    waitForDialog: (name) => waitInPage(dialogOpen, [name], `the dialog ${name}`),
  };
}
