// The export and history imports run off the page's thread in the real app: the module worker,
// and the history reader's chunks it fetches, must load under the app's own scheme and content
// policy. If the worker could not, the page would quietly fall back to parsing on its own thread
// and freeze for seconds on a large export or history.
import assert from "node:assert/strict";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { By } from "selenium-webdriver";
import { generateChromiumHistory } from "../../bench/support/generateChromiumHistory.mjs";
import { startWatchedApp, startXvfb } from "../support/desktop.mjs";
import { smallExport } from "../support/smallExport.mjs";

let folder;
let exportFile;
let historyFile;
let xvfb;
let app;
before(async () => {
  folder = await mkdtemp(path.join(tmpdir(), "halvora-worker-"));
  exportFile = path.join(folder, "conversations.json");
  await writeFile(exportFile, smallExport.text);
  historyFile = path.join(folder, "History");
  generateChromiumHistory(historyFile, 200);
  xvfb = await startXvfb();
  app = await startWatchedApp(xvfb.display);
});
after(async () => {
  await app?.stop();
  await xvfb?.stop();
  if (folder) await rm(folder, { recursive: true, force: true });
});

// Imports `file` through the chooser and answers the workers the page started meanwhile.
async function workersOfImport(chooser, file, success) {
  // Record every worker the page starts and what it answers, without changing how it behaves.
  await app.driver.executeScript(`
    const seen = (window.__workers = []);
    const Original = window.Worker;
    window.Worker = class extends Original {
      constructor(url, options) {
        super(url, options);
        const entry = { url: String(url), type: options?.type ?? "classic", replies: [], errors: 0 };
        seen.push(entry);
        this.addEventListener("message", (event) => entry.replies.push(event.data?.type));
        this.addEventListener("error", () => (entry.errors += 1));
      }
    };`);
  await app.driver.findElement(By.css(`input[data-chooser='${chooser}']`)).sendKeys(file);
  await app.driver.wait(
    async () => success.test(await app.driver.executeScript("return document.querySelector('.notice.safe p')?.textContent ?? ''")),
    30000,
    `waiting for the success notice ${success}`,
  );
  return app.driver.executeScript("return window.__workers");
}

for (const [what, chooser, file, success] of [
  ["an export", "export", () => exportFile, new RegExp(`^${smallExport.messages} user-authored messages came home\\.`)],
  ["browser history", "history", () => historyFile, /^\d+ visits became domain-level rhythm\./],
]) {
  test(`${what} is read and reduced in a module worker`, async () => {
    const workers = await workersOfImport(chooser, file(), success);
    assert.equal(workers.length, 1, "one worker per import");
    const [worker] = workers;
    assert.match(worker.url, /^halvora:\/\/localhost\/assets\/importWorker-[\w-]+\.js$/);
    assert.equal(worker.type, "module");
    assert.equal(worker.errors, 0);
    assert.equal(worker.replies.at(-1), "done", "the worker itself gave the result");
    const problems = (await app.watched()).filter((entry) => entry.kind === "securitypolicyviolation");
    assert.deepEqual(problems, []);
  });
}
