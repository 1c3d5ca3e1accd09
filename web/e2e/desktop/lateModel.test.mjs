// A model service the user starts after the app: the real app under Xvfb finds it without a
// restart. Runs in the suite's private network namespace, where 127.0.0.1:11434 is ours alone.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { startWatchedApp, startXvfb } from "../support/desktop.mjs";
import { startFakeOllama } from "../support/fakeOllama.mjs";
import { typeAndPressEnter } from "../support/pageInput.mjs";

const reply = "Found you, a little late.";
const noModelReply =
  "The room is ready, but no approved local model is available yet. Your imported context remains encrypted and unused by any remote model.";

describe("a model service started after the app", () => {
  let xvfb;
  let app;
  let ollama;

  before(async () => {
    xvfb = await startXvfb();
  });
  after(async () => {
    await app?.stop();
    await ollama?.close();
    await xvfb?.stop();
  });

  async function startWithoutModel() {
    await app?.stop();
    await ollama?.close();
    ollama = undefined;
    app = await startWatchedApp(xvfb.display);
    assert.equal(await kicker(), "Private shell ready");
  }

  const kicker = () => app.driver.executeScript("return document.querySelector('.status-kicker')?.textContent");
  const lastTurn = () => app.driver.executeScript("return document.querySelector('.turn.lioro:last-child p')?.textContent");

  async function send(text) {
    const composer = await app.driver.findElement(By.css(".composer textarea"));
    await typeAndPressEnter(app.driver, composer, text);
  }

  it("answers the next message through it", async () => {
    await startWithoutModel();
    await send("Is anyone there?");
    await app.driver.wait(async () => (await lastTurn()) === noModelReply, 15000, "the page's own no-model answer");

    ollama = await startFakeOllama({ reply });
    await send("How about now?");
    await app.driver.wait(async () => (await lastTurn()) === reply, 30000, "the model's reply");
    assert.equal(await kicker(), "Local model ready");
    assert.equal(ollama.requests.filter((request) => request.url === "/api/generate").length, 1);
    assert.deepEqual(await app.watched(), []);
  });

  it("shows it as soon as the window regains focus", async () => {
    await startWithoutModel();
    ollama = await startFakeOllama({ reply });
    await app.driver.executeScript("window.dispatchEvent(new FocusEvent('focus'))");
    await app.driver.wait(async () => (await kicker()) === "Local model ready", 15000, "the ready look");
    const metrics = await app.driver.executeScript(
      "return [...document.querySelectorAll('.metric')].map((metric) => metric.textContent)",
    );
    assert.ok(metrics.includes("1models ready"), JSON.stringify(metrics));
    assert.deepEqual(await app.watched(), []);
  });
});
