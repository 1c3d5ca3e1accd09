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
import { startFakeOllama } from "../support/fakeOllama.mjs";
import { activate, navItem, typeAndPressEnter } from "../support/pageInput.mjs";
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
      "Only bounded user-authored text is retained in the local vault. The original export is never copied.",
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
});
