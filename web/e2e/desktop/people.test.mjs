// People in the real app: an invented ChatGPT export and Discord package imported through their
// cards, suggestions answered on Connections, a person added by name, all still there after a
// restart, handed to the scripted model in the prompt's digest, and a forgotten source's
// evidence and suggestions gone; the sealed vault keeps no id, username or index name.
import assert from "node:assert/strict";
import { copyFile, mkdtemp, readFile, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { driverAxeViolations } from "../support/axe.mjs";
import { launchApp, repoRoot, startXvfb } from "../support/desktop.mjs";
import { startFakeOllama } from "../support/fakeOllama.mjs";
import { openScreen, pressAt, typeAndPressEnter, waitForPage } from "../support/pageInput.mjs";
import { inEachLook } from "../support/looks.mjs";

const fixtures = path.join(repoRoot, "web/bench/fixtures/people");
const labels = JSON.parse(await readFile(path.join(fixtures, "labels.json"), "utf8"));

let xvfb;
let ollama;
let root;
let app;

before(async () => {
  xvfb = await startXvfb();
  ollama = await startFakeOllama({ reply: "I see them." });
  root = await mkdtemp(path.join(os.tmpdir(), "halvora-people-"));
  for (const name of ["conversations.json", "discord-package.zip"]) await copyFile(path.join(fixtures, name), path.join(root, name));
});

after(async () => {
  await app?.stop();
  await ollama?.close();
  await xvfb?.stop();
  if (root) await rm(root, { recursive: true, force: true });
});

async function start() {
  await app?.stop();
  app = await launchApp({ display: xvfb.display, root });
  await app.watchPage();
  await app.waitForStartup();
  return app.driver;
}

const script = (driver, body, ...args) => driver.executeScript(body, ...args);

const suggestion = (heading, evidence) =>
  `//article[contains(@class,'suggestion-card')][.//h3[normalize-space(.)='${heading}']][.//p[starts-with(normalize-space(.),'${evidence}')]]`;

// A controlled field is typed into as input events carry it; a choice is made as a change event.
async function fill(driver, scope, label, value) {
  await script(
    driver,
    `const [scope, label, value] = arguments;
     const card = document.evaluate(scope, document, null, 9, null).singleNodeValue;
     const field = [...card.querySelectorAll("input, select")].find((one) => one.labels[0]?.textContent === label);
     const proto = field instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(proto, "value").set.call(field, value);
     field.dispatchEvent(new Event(field instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));`,
    scope,
    label,
    value,
  );
}

async function looksAndAxe(driver, name) {
  await inEachLook(driver, xvfb.display, async (look) => {
    await app.screenshot(`people-${name}-${look}`);
    assert.deepEqual(await driverAxeViolations(driver), [], `axe on ${name} at ${look}`);
  });
}

test("people found in the user's own data are kept only when the user adds them, and reach the companion", async () => {
  let driver = await start();
  await openScreen(driver, "Context");
  await driver.findElement(By.css("input[data-chooser='export']")).sendKeys(path.join(root, "conversations.json"));
  await waitForPage(driver, `/user-authored messages came home/.test(document.querySelector(".notice.safe p")?.textContent ?? "")`, "the export");
  await driver.findElement(By.css("input[data-chooser='discord']")).sendKeys(path.join(root, "discord-package.zip"));
  await waitForPage(driver, `/messages you sent came home/.test(document.querySelector(".notice.safe p")?.textContent ?? "")`, "the package");

  await openScreen(driver, "Connections");
  await waitForPage(driver, `document.querySelector("#suggestions-heading")`, "the suggestions");
  const mayaSent = suggestion("Maya", "Direct message · 18 messages you sent");
  await driver.wait(until.elementLocated(By.xpath(mayaSent)), 10000);
  await looksAndAxe(driver, "suggestions");

  // Two suggestions confirmed, one of them named by the user, and one person added by name.
  await fill(driver, mayaSent, "Relationship", "friend");
  await pressAt(driver, `${mayaSent}//button[normalize-space(.)='Add to my people']`);
  await waitForPage(driver, `document.querySelector("#person-name")?.textContent === "Maya"`, "Maya to be added");
  const unnamed = suggestion("Someone you write to", "Direct message · 8 messages you sent");
  await fill(driver, unnamed, "Name", "Ines");
  await fill(driver, unnamed, "Relationship", "coworker");
  await pressAt(driver, `${unnamed}//button[normalize-space(.)='Add to my people']`);
  await waitForPage(driver, `document.querySelector("#person-name")?.textContent === "Ines"`, "Ines to be added");
  await pressAt(driver, "//button[normalize-space(.)='Add someone']");
  await fill(driver, "//section[contains(@class,'add-someone')]", "Name", "Kofi");
  await pressAt(driver, "//section[contains(@class,'add-someone')]//button[normalize-space(.)='Add to my people']");
  await waitForPage(driver, `document.querySelector("#person-name")?.textContent === "Kofi"`, "Kofi to be added");

  // After a restart: the same people with their counts.
  driver = await start();
  await openScreen(driver, "Connections");
  const rows = () => script(driver, `return [...document.querySelectorAll(".person-row strong")].map((one) => one.textContent)`);
  await waitForPage(driver, `document.querySelectorAll(".person-row").length === 3`, "three people");
  assert.deepEqual(await rows(), ["Maya", "Ines", "Kofi"]);
  assert.equal(await script(driver, `return document.querySelector(".matrix-heading > span").textContent`), "18 bounded references");
  await looksAndAxe(driver, "people");

  // The companion is handed the confirmed people, with the comparison made; never a suggestion.
  await openScreen(driver, "Lioro");
  await typeAndPressEnter(driver, await driver.findElement(By.css("textarea")), "How is Maya doing?");
  await driver.wait(() => ollama.requests.some((request) => request.url === "/api/generate"), 30000, "the prompt");
  const prompt = JSON.parse(ollama.requests.find((request) => request.url === "/api/generate").body).prompt;
  assert.match(prompt, /People you confirmed/);
  assert.match(prompt, /- Maya \(Friend\): Discord, messages you sent: 18 \(last 3 months \d+, the 3 before \d+: (up|down|steady)\)/);
  assert.match(prompt, /- Ines \(Coworker\): Discord, messages you sent: 8/);
  assert.ok(!prompt.includes("Jonas"), "a suggestion never reaches the model");

  // Forgetting the package takes its evidence and its suggestions; the people stay.
  await openScreen(driver, "Context");
  await pressAt(driver, "//article[.//h3[normalize-space(.)='Discord']]//button[normalize-space(.)='Disconnect & forget']");
  const body = await script(driver, `return document.querySelector("[role=dialog] p")?.textContent`);
  assert.match(body, /Maya and Ines will keep no evidence after this/);
  await pressAt(driver, "//div[@role='dialog']//button[normalize-space(.)='Disconnect & forget']");
  await waitForPage(driver, `/were forgotten/.test(document.querySelector(".notice.safe p")?.textContent ?? "")`, "the forget");

  const sealed = await app.sealedSnapshot();
  assert.deepEqual(
    sealed.people.map((person) => [person.displayName, person.references.map((reference) => reference.sourceKind)]),
    [["Maya", []], ["Ines", []], ["Kofi", ["chatgpt"]]],
  );
  assert.ok(sealed.suggestions.every((one) => one.sourceKind !== "discord"), "the package's suggestions went with it");
  assert.ok(sealed.suggestions.some((one) => one.sourceKind === "chatgpt"), "the export's suggestions stay");
  const text = JSON.stringify(sealed);
  for (const secret of labels.secrets) assert.ok(!text.includes(secret), `${secret} was sealed`);
  assert.deepEqual(
    (await app.watched()).filter((entry) => entry.kind === "securitypolicyviolation" || entry.kind === "console.error"),
    [],
    "the name finder runs under the page's content policy",
  );
});
