// The app started on a session's folders and shown on its Context screen, with what the import
// cards' desktop tests read and press there.
import { By, until } from "selenium-webdriver";
import { launchApp } from "./desktop.mjs";
import { activate, navItem } from "./pageInput.mjs";

/** The XPath of the Context screen's card with this title. */
export const card = (title) => `//article[.//h3[normalize-space(.)='${title}']]`;

export async function openContextScreen({ display, root }) {
  const app = await launchApp({ display, root });
  await app.waitForStartup();
  const { driver } = app;
  const textOf = (css) => driver.executeScript("return document.querySelector(arguments[0])?.textContent ?? null", css);
  const waitForText = (css, expected) =>
    driver.wait(async () => expected.test((await textOf(css)) ?? ""), 30000, `waiting for ${css} to read ${expected}`);
  const press = async (name, scope) =>
    activate(driver, await driver.wait(until.elementLocated(By.xpath(`${scope}//button[normalize-space(.)='${name}']`)), 10000));
  const cardText = (title, css) =>
    driver.executeScript(
      "return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue?.querySelector(arguments[1])?.textContent ?? null",
      card(title),
      css,
    );
  await activate(driver, await driver.findElement(By.xpath(navItem("Context"))));
  return { app, driver, textOf, waitForText, press, cardText };
}
