// The export import runs off the page's thread in the real app: its module worker must load
// under the app's own scheme and content policy. If it could not, the page would quietly fall
// back to parsing on its own thread and freeze for seconds on a large export.
import assert from "node:assert/strict";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { By } from "selenium-webdriver";
import { startWatchedApp, startXvfb } from "../support/desktop.mjs";
import { smallExport } from "../support/smallExport.mjs";

let folder;
let exportFile;
let xvfb;
let app;
before(async () => {
  folder = await mkdtemp(path.join(tmpdir(), "halvora-worker-"));
  exportFile = path.join(folder, "conversations.json");
  await writeFile(exportFile, smallExport.text);
  xvfb = await startXvfb();
  app = await startWatchedApp(xvfb.display);
});
after(async () => {
  await app?.stop();
  await xvfb?.stop();
  if (folder) await rm(folder, { recursive: true, force: true });
});

test("an export is read and reduced in a module worker", async () => {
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
  const input = await app.driver.findElement(By.css("input[data-chooser='export']"));
  await input.sendKeys(exportFile);
  await app.driver.wait(
    () => app.driver.executeScript("return document.querySelector('.notice.safe p')?.textContent ?? ''"),
    30000,
    "waiting for the import's success notice",
  );
  const notice = await app.driver.executeScript("return document.querySelector('.notice.safe p').textContent");
  assert.match(notice, new RegExp(`^${smallExport.messages} user-authored messages came home\\.`));

  const workers = await app.driver.executeScript("return window.__workers");
  assert.equal(workers.length, 1, "one worker per import");
  const [worker] = workers;
  assert.match(worker.url, /^halvora:\/\/localhost\/assets\/importWorker-[\w-]+\.js$/);
  assert.equal(worker.type, "module");
  assert.equal(worker.errors, 0);
  assert.equal(worker.replies.at(-1), "done", "the worker itself gave the result");
  const problems = (await app.watched()).filter((entry) => entry.kind === "securitypolicyviolation");
  assert.deepEqual(problems, []);
});
