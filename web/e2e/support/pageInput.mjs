// This WebKitWebDriver cannot synthesize pointer or key input, so controls are activated the way
// assistive technology does it (a DOM click) and text arrives as input events.

export async function activate(driver, element) {
  await driver.executeScript("arguments[0].click()", element);
}

export async function typeAndPressEnter(driver, element, text) {
  await driver.executeScript(
    `const [field, text] = arguments;
     Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set.call(field, text);
     field.dispatchEvent(new Event("input", { bubbles: true }));
     field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));`,
    element,
    text,
  );
}

/** The XPath of a screen's button in the sidebar's navigation. */
export const navItem = (label) => `//nav//button[.//span[normalize-space(.)='${label}']]`;

/** Opens a screen from the sidebar and waits for its heading. */
export async function openScreen(driver, label) {
  await activate(driver, await driver.findElement({ xpath: navItem(label) }));
  await driver.wait(async () => (await driver.executeScript("return document.querySelector('.topbar h1')?.textContent")) === label, 10000);
}

/** Waits until a page-side expression holds; `what` names it in the failure. */
export async function waitForPage(driver, check, what, timeout = 60000) {
  await driver.wait(async () => Boolean(await driver.executeScript(`return (${check})`)), timeout, `waiting for ${what}`);
}

/** Activates the control an XPath finds, once it is there. */
export async function pressAt(driver, xpath) {
  await activate(driver, await driver.wait(async () => (await driver.findElements({ xpath }))[0], 10000, `waiting for ${xpath}`));
}
