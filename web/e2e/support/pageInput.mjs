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
