// The screens in the real app: WebKitGTK under Xvfb, the real bridge, the real vault on disk and
// a scripted Ollama on 127.0.0.1:11434.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By, until } from "selenium-webdriver";
import { launchApp, repoRoot, startXvfb } from "../support/desktop.mjs";
import { driverAxeViolations } from "../support/axe.mjs";
import { startFakeOllama } from "../support/fakeOllama.mjs";
import { onePixelPng } from "../support/onePixelPng.mjs";
import { activate, navItem, typeAndPressEnter } from "../support/pageInput.mjs";
import { inEachLook } from "../support/looks.mjs";
import { smallExport } from "../support/smallExport.mjs";

const vaultName = "lioro-local-vault.v1.dpapi";
const servedModel = "local-lioro-deep:latest";
const reply = "Here is what I see.\nTwo lines, kept apart.";

// Words that the snapshot's own layout puts in every stored vault.
const layoutMarks = ["local-chatgpt", "schemaVersion", "user-authored"];

// A real export from the shared fixtures, when this checkout sits beside them.
const sharedExport = {
  file: path.resolve(repoRoot, "../shared/fixtures/chatgpt-export/real-2024-browsing-two-conversations-unicode-escapes.json"),
  messages: 5,
  // Words of its titles and of what the user wrote, which may only ever be stored sealed.
  plaintext: ["fuel consumption", "intervals", "Web Search"],
  kept: ["What about 10 year old model", "give me code in C#"],
  left: ["The fuel consumption of a Volkswagen Transporter", "Certainly!"],
};

// Pictures per month for the Photo rhythm card's bars: two years with quiet months between.
const pictureMonths = { "2024-11": 1, "2025-01": 3, "2025-02": 2, "2025-06": 5, "2025-07": 4, "2026-03": 6, "2026-08": 3, "2026-11": 2 };
// Real browsers' history files for the Web rhythm card: five visits each, in December 2026.
const historyFiles = ["History", "places.sqlite"].map((name) => path.resolve(repoRoot, "../shared/fixtures/browser-history", name));

// Another suite on this machine may hold the fixed Ollama port for a moment.
async function startOllamaWhenFree(options) {
  for (let attempt = 0; ; attempt += 1) {
    try {
      return await startFakeOllama(options);
    } catch (error) {
      if (error.code !== "EADDRINUSE" || attempt >= 120) throw error;
      await new Promise((resolve) => setTimeout(resolve, 500));
    }
  }
}

function page(driver) {
  const textOf = (css) => driver.executeScript("return document.querySelector(arguments[0])?.textContent ?? null", css);
  const textsOf = (css) =>
    driver.executeScript("return [...document.querySelectorAll(arguments[0])].map((el) => el.textContent)", css);
  return {
    textOf,
    textsOf,
    async waitForText(css, expected, timeout = 15000) {
      await driver.wait(async () => {
        const text = await textOf(css);
        return typeof expected === "string" ? text === expected : expected.test(text ?? "");
      }, timeout, `waiting for ${css} to read ${expected}`);
    },
    async nav(label) {
      const button = await driver.findElement(By.xpath(navItem(label)));
      await activate(driver, button);
      await this.waitForText(".topbar h1", label);
    },
    async press(name, scope = "") {
      const element = await driver.wait(
        until.elementLocated(By.xpath(`${scope}//button[normalize-space(.)='${name}']`)),
        10000,
      );
      await activate(driver, element);
    },
    card(title) {
      return `//article[.//h3[normalize-space(.)='${title}']]`;
    },
  };
}

describe("the screens in the real app", () => {
  let xvfb;
  let ollama;
  let root;
  let app;
  let ownExport;
  // The export most recently imported; the later steps read their expectations from it.
  let imported;

  before(async () => {
    xvfb = await startXvfb();
    ollama = await startOllamaWhenFree({
      models: [{ name: servedModel, model: servedModel, size: 2147483648, digest: "5e1f0c0a", details: {} }],
      reply,
    });
    // One folder for the whole suite, so a second launch finds the first one's vault.
    root = await mkdtemp(path.join(os.tmpdir(), "halvora-screens-"));
    ownExport = { ...smallExport, file: path.join(root, "conversations.json") };
    await writeFile(ownExport.file, smallExport.text);
  });

  after(async () => {
    await app?.stop();
    await ollama?.close();
    await xvfb?.stop();
    if (root) await rm(root, { recursive: true, force: true });
  });

  async function start() {
    app = await launchApp({ display: xvfb.display, root });
    await app.watchPage();
    await app.waitForStartup();
    return page(app.driver);
  }

  async function problems() {
    return (await app.watched()).filter((entry) => entry.kind === "securitypolicyviolation" || entry.kind === "console.error");
  }

  // Picks the export through the real file input, then checks what reached the disk: the vault
  // file holds nothing of it in the clear, and the vault keeps only the user's own words.
  async function importAndCheckSeal(exported) {
    const view = page(app.driver);
    await view.nav("Context");
    const input = await app.driver.findElement(By.css("input[data-chooser='export']"));
    await input.sendKeys(exported.file);
    await view.waitForText(".notice.safe p", new RegExp(`^${exported.messages} user-authored messages came home\\.`), 30000);
    assert.equal(await view.textOf(".source-card.connected .record-count"), `${exported.messages} local records`);

    const sealed = (await readFile(path.join(app.dataDir, vaultName))).toString("utf8");
    for (const mark of [...exported.plaintext, ...layoutMarks]) {
      assert.ok(!sealed.includes(mark), `the vault file holds "${mark}" in the clear`);
    }
    const stored = await app.invoke("load_vault", {});
    assert.equal(stored.ok, true);
    assert.equal(
      stored.value.sources[0].privacy.retentionSummary,
      "Only bounded user-authored text is retained in the local vault. The original export is never copied. For people you add, only the name you give and monthly counts of your messages that mention them are kept.",
    );
    const bodies = stored.value.documents.map((document) => document.body);
    assert.equal(bodies.length, exported.messages);
    for (const words of exported.kept) assert.ok(bodies.some((body) => body.includes(words)), `"${words}" was kept`);
    for (const words of exported.left) assert.ok(!bodies.some((body) => body.includes(words)), `"${words}" was not left out`);
    imported = exported;
    await app.screenshot("screens-context-imported");
    assert.deepEqual(await problems(), []);
  }

  it("shows the served model on the runtime card and its lane", async () => {
    const view = await start();
    await view.nav("Models");
    await view.waitForText(".runtime-card strong", "Local Lioro ready");
    assert.equal(await view.textOf(".runtime-card span span"), servedModel);
    assert.deepEqual(await view.textsOf(".lane-state"), ["Available lane", "Active", "Available lane"]);
    assert.equal(await view.textOf(".privacy-card strong"), "Protected on this PC");
    await app.screenshot("screens-models");
    assert.deepEqual(await problems(), []);
  });

  it("seals an imported export on disk with nothing of it in the clear", async () => {
    await importAndCheckSeal(ownExport);
  });

  it(
    "replaces it with a real ChatGPT export, sealed the same way",
    { skip: !existsSync(sharedExport.file) && `the shared export fixture is absent: ${sharedExport.file}` },
    () => importAndCheckSeal(sharedExport),
  );

  it("sends a message with the context digest and shows the reply", async () => {
    const view = page(app.driver);
    await view.nav("Lioro");
    const stored = await app.invoke("load_vault", {});
    assert.equal(stored.ok, true);
    const firstLine = `${stored.value.documents[0].title}: ${stored.value.documents[0].preview}`;

    const composer = await app.driver.findElement(By.css(".composer textarea"));
    await typeAndPressEnter(app.driver, composer, "What did I ask about lately?");
    await view.waitForText(".turn.lioro:last-child p", reply, 30000);

    const generate = ollama.requests.filter((request) => request.url === "/api/generate");
    assert.equal(generate.length, 1);
    const sent = JSON.parse(generate[0].body);
    assert.equal(sent.model, servedModel);
    assert.ok(sent.prompt.includes("What did I ask about lately?"), "the message went out");
    assert.ok(sent.prompt.includes(firstLine), "the first document's digest line went with it");
    const wrap = await app.driver.executeScript(
      "return getComputedStyle(document.querySelector('.turn.lioro:last-child p')).whiteSpace",
    );
    assert.equal(wrap, "pre-wrap", "the reply keeps its line breaks");
    await app.screenshot("screens-chat-reply");
    assert.deepEqual(await problems(), []);
  });

  it("keeps the import across a restart and forgets it on Disconnect & forget", async () => {
    await app.stop();
    app = undefined;
    const view = await start();
    await view.nav("Context");
    await view.waitForText(".source-card.connected .record-count", `${imported.messages} local records`);
    assert.equal(await view.textOf(".nav-item .badge"), "1");

    await view.press("Disconnect & forget", view.card("Private ChatGPT"));
    await view.press("Disconnect & forget", "//div[@role='dialog']");
    await view.waitForText(".notice.safe p", "That source and its derived local documents were forgotten.");
    assert.equal(await view.textOf(".source-card.connected"), null);

    const stored = await app.invoke("load_vault", {});
    assert.deepEqual([stored.value.sources, stored.value.documents], [[], []]);
    assert.deepEqual(await problems(), []);
  });

  it("removes the vault file on Forget everything", async () => {
    const view = page(app.driver);
    const vaultPath = path.join(app.dataDir, vaultName);
    assert.ok(existsSync(vaultPath));
    await view.press("Forget local vault");
    await view.press("Forget everything", "//div[@role='dialog']");
    await view.waitForText(".notice.safe p", "The encrypted local vault was removed.");
    assert.equal(existsSync(vaultPath), false);
    await app.screenshot("screens-forgotten");
    assert.deepEqual(await problems(), []);
  });

  // Months as bars on the two rhythm cards, kept as screenshots at both window sizes and at
  // 200 %, where the page reflows into half the width; axe finds nothing at any of them.
  it("draws the rhythm cards' months as bars, readable at both window sizes and at 200 %", async () => {
    const view = page(app.driver);
    // Files the driver picks carry the moment of picking as their time, so the pictures are made
    // in the page with their months' times and handed to the folder chooser's own input.
    const pictures = Object.entries(pictureMonths).flatMap(([month, count]) =>
      Array.from({ length: count }, (_, i) => [`${month}-${10 + i}.png`, `${month}-${10 + i}T12:00:00Z`]),
    );
    await view.nav("Context");
    await app.driver.executeScript(
      `const input = document.querySelector("input[data-chooser='photos']");
       const picked = new DataTransfer();
       for (const [name, when] of arguments[0]) {
         picked.items.add(new File([new Uint8Array(arguments[1])], name, { type: "image/png", lastModified: Date.parse(when) }));
       }
       input.files = picked.files;
       input.dispatchEvent(new Event("change", { bubbles: true }));`,
      pictures,
      [...onePixelPng],
    );
    const photoCard = ".source-card[data-source-kind='photos']";
    await view.waitForText(`${photoCard} .record-count`, `${Object.keys(pictureMonths).length} local records`, 30000);
    await app.driver.findElement(By.css("input[data-chooser='history']")).sendKeys(historyFiles.join("\n"));
    const webCard = ".source-card[data-source-kind='browser_rhythm']";
    await view.waitForText(`${webCard} .record-count`, "2 local records", 30000);

    // What assistive technology reads: one picture named by its sum, and every month as text.
    const spoken = (card) =>
      app.driver.executeScript(
        `const card = document.querySelector(arguments[0]);
         return [card.querySelector("figure [role=img]").getAttribute("aria-label"),
                 [...card.querySelectorAll("figure tbody tr")].map((row) => row.textContent)];`,
        card,
      );
    const [photoName, photoRows] = await spoken(photoCard);
    assert.equal(photoName, "26 pictures from November 2024 to November 2026; most in March 2026: 6");
    assert.equal(photoRows.length, 25, "every month from the first to the last, the quiet ones too");
    assert.deepEqual([photoRows[0], photoRows[1], photoRows[24]], ["November 20241", "December 20240", "November 20262"]);
    const webSpoken = ["10 visits in December 2026", ["December 202610"]];
    assert.deepEqual(await spoken(webCard), webSpoken);

    // Drawn from what the vault holds: the same after a restart.
    await app.stop();
    app = undefined;
    await (await start()).nav("Context");
    await page(app.driver).waitForText(`${webCard} .record-count`, "2 local records");
    assert.deepEqual(await spoken(photoCard), [photoName, photoRows]);
    assert.deepEqual(await spoken(webCard), webSpoken);
    const { driver } = app;
    // The bars take no height of their cards: with them taken away, no card's button moves.
    const movedByBars = await driver.executeScript(
      `document.querySelector(".workspace").scrollTo(0, 0);
       const places = () => [...document.querySelectorAll(".source-card button")].map((button) => [button.textContent, button.getBoundingClientRect().top]);
       const withBars = places();
       const hide = document.head.appendChild(document.createElement("style"));
       hide.textContent = ".source-card figure { display: none !important; }";
       const withoutBars = places();
       hide.remove();
       return withBars.filter(([, top], at) => Math.abs(top - withoutBars[at][1]) > 0.5).map(([text]) => text);`,
    );
    assert.deepEqual(movedByBars, []);

    // Each card in sight, its bars inside it, and a screenshot to look at.
    const showCards = async (name) => {
      for (const [card, kind] of [[photoCard, "photos"], [webCard, "web"]]) {
        const fits = await driver.executeScript(
          `const card = document.querySelector(arguments[0]);
           card.querySelector(".rhythm-chart").scrollIntoView({ block: "center" });
           const outer = card.getBoundingClientRect();
           const bars = card.querySelector(".rhythm-bars").getBoundingClientRect();
           return bars.height > 0 && bars.left >= outer.left && bars.right <= outer.right;`,
          card,
        );
        assert.ok(fits, `the ${kind} bars lie inside their card at ${name}`);
        await app.screenshot(`screens-rhythm-${kind}-${name}`);
      }
      assert.deepEqual(await driverAxeViolations(driver), [], `axe at ${name}`);
    };

    await inEachLook(driver, xvfb.display, showCards);
    assert.deepEqual(await problems(), []);
  });
});
