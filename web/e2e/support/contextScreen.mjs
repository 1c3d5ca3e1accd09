// The app started on a session's folders and shown on its Context screen, with what the import
// cards' desktop tests read and press there.
import assert from "node:assert/strict";
import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before } from "node:test";
import { By, until } from "selenium-webdriver";
import { launchApp, startXvfb } from "./desktop.mjs";
import { activate, navItem } from "./pageInput.mjs";

/** The XPath of the Context screen's card with this title. */
export const card = (title) => `//article[.//h3[normalize-space(.)='${title}']]`;

async function openContextScreen({ display, root }) {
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

/**
 * A display and one folder for the whole test file, so that a restart finds the vault the
 * first launch sealed; `prepare` puts the test's files in that folder. `session.start()`
 * (re)launches the app on its Context screen.
 */
export function contextScreenSession(name, prepare) {
  const session = {
    xvfb: undefined,
    root: undefined,
    app: undefined,
    async start() {
      await session.app?.stop();
      const view = await openContextScreen({ display: session.xvfb.display, root: session.root });
      session.app = view.app;
      return view;
    },
  };
  before(async () => {
    session.xvfb = await startXvfb();
    session.root = await mkdtemp(path.join(os.tmpdir(), `halvora-${name}-`));
    await prepare(session.root);
  });
  after(async () => {
    await session.app?.stop();
    await session.xvfb?.stop();
    if (session.root) await rm(session.root, { recursive: true, force: true });
  });
  return session;
}

/**
 * Forgets the card's source through its dialog and checks that nothing of it stays in the
 * sealed vault, and that App rhythm, still closed, answers with its gate's notice.
 */
export async function forgetAndCheckGate(view, title) {
  await view.press("Disconnect & forget", card(title));
  await view.press("Disconnect & forget", "//div[@role='dialog']");
  await view.waitForText(".notice.safe p", /^That source and its derived local documents were forgotten\.$/);
  assert.equal(await view.cardText(title, ".state"), "Not connected");
  const forgotten = await view.app.sealedSnapshot();
  assert.deepEqual([forgotten.sources, forgotten.documents], [[], []]);

  await view.press("See PC gate", card("App rhythm"));
  await view.waitForText(".notice.warm p", /^App rhythm is scaffolded but stays gated/);
}
