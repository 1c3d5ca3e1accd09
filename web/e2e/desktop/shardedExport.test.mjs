// Today's large ChatGPT exports come split into conversations-000.json, conversations-001.json,
// … and reach the user as one zip. In the real app, the sharded fixture imported as its zip, as
// its two shards picked together, and as the files of its folder seals exactly the documents
// the unsharded conversations.json seals. A damaged download is refused with a plain sentence.
import assert from "node:assert/strict";
import { existsSync, readdirSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { By } from "selenium-webdriver";
import { startWatchedApp, repoRoot, startXvfb } from "../support/desktop.mjs";

const sharded = path.resolve(repoRoot, "../shared/fixtures/chatgpt-export/sharded");
const haveFixture = existsSync(sharded);
const skip = haveFixture ? false : `the sharded export fixture is not at ${sharded}`;
const fixture = (name) => path.join(sharded, name);
const notAnExport = "That file is not a ChatGPT conversations.json export.";

let xvfb;
let app;
before(async () => {
  if (!haveFixture) return;
  xvfb = await startXvfb();
  app = await startWatchedApp(xvfb.display);
});
after(async () => {
  await app?.stop();
  await xvfb?.stop();
});

// Sends the paths to a hidden chooser as a person's pick would, and gives the notice that
// ends the import. The last notice is dismissed first, so an unchanged text still counts.
async function pick(chooser, paths) {
  await app.driver.executeScript("document.querySelector('.notice button[aria-label=\"Dismiss\"]')?.click()");
  const input = await app.driver.findElement(By.css(`input[data-chooser='${chooser}']`));
  await input.sendKeys(paths.join("\n"));
  return app.driver.wait(
    () =>
      app.driver.executeScript(`
        const notice = document.querySelector(".notice.safe, .notice.error");
        return notice && { tone: notice.classList.contains("safe") ? "safe" : "error", text: notice.querySelector("p").textContent };`),
    30000,
    `waiting for the notice after picking ${paths.map((p) => path.basename(p)).join(", ")}`,
  );
}

let original;

test("the unsharded conversations.json seals 18 user messages", { skip }, async () => {
  const notice = await pick("export", [fixture("conversations.json")]);
  assert.match(notice.text, /^18 user-authored messages came home\./);
  original = (await app.sealedSnapshot()).documents;
  assert.equal(original.length, 18);
  assert.ok(original.every((doc) => doc.body.length > 0));
});

for (const [name, chooser, paths] of [
  ["the export's zip", "export", [fixture("export.zip")]],
  ["its two shards, picked in reverse order,", "export", [fixture("conversations-001.json"), fixture("conversations-000.json")]],
  ["every file of its folder, zips included,", "export-folder", haveFixture ? readdirSync(sharded).sort().reverse().map(fixture) : []],
]) {
  test(`${name} seals the same documents`, { skip }, async () => {
    assert.ok(original, "the unsharded import ran first");
    const [earlier] = (await app.sealedSnapshot()).sources;
    const notice = await pick(chooser, paths);
    assert.equal(notice.tone, "safe", notice.text);
    assert.match(notice.text, /^18 user-authored messages came home\./);
    const sealed = await app.sealedSnapshot();
    assert.deepEqual(sealed.documents, original);
    assert.deepEqual(
      sealed.sources.map((source) => [source.id, source.recordCount, source.documentCount]),
      [["local-chatgpt", 18, 18]],
      "one source with one receipt",
    );
    assert.notEqual(sealed.sources[0].connectedAt, earlier.connectedAt, "the import was sealed anew");
  });
}

test("a damaged zip is refused with the plain sentence, and the vault stays as it was", { skip }, async () => {
  const before = await app.sealedSnapshot();
  const notice = await pick("export", [fixture("export-truncated.zip")]);
  assert.deepEqual(notice, { tone: "error", text: notAnExport });
  assert.deepEqual(await app.sealedSnapshot(), before);
  assert.deepEqual(await app.watched(), [], "no uncaught error, console error or policy violation");
});
