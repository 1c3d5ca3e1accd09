// A history written in Russian, Chinese and emoji imports in the real app. The vault counts a
// document body in UTF-8 bytes while the page counts UTF-16 units, so a body kept under the
// unit bound alone (3,000 Cyrillic letters are 6,000 bytes) once failed the whole import. The
// sealed vault is read back with halvora-invoke, as the next start of the app would read it.
import assert from "node:assert/strict";
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { By } from "selenium-webdriver";
import { launchApp, startXvfb } from "../support/desktop.mjs";
import { conversation, message } from "../support/smallExport.mjs";

const BODY_BYTES = 4000;
const texts = {
  english: "Plan a quiet weekend by the sea",
  russian: "Привет! Как прошёл твой день у моря? ".repeat(90).slice(0, 3000),
  chinese: "我们明天一起去公园散步，然后喝茶。".repeat(160).slice(0, 2500),
  emoji: "🌷🍵📚🎶".repeat(325),
};
const exportText = JSON.stringify([
  conversation(
    "Letters home",
    1718000000,
    Object.values(texts).map((text, i) => message(`u${i}`, "user", text, 1718000010 + i)),
  ),
]);

let folder;
let exportFile;
let xvfb;
let app;
before(async () => {
  assert.equal(texts.russian.length, 3000);
  assert.equal(texts.chinese.length, 2500);
  assert.equal([...texts.emoji].length, 1300);
  folder = await mkdtemp(path.join(tmpdir(), "halvora-non-latin-"));
  exportFile = path.join(folder, "conversations.json");
  await writeFile(exportFile, exportText);
  xvfb = await startXvfb();
  app = await launchApp({ display: xvfb.display });
  await app.waitForStartup();
});
after(async () => {
  await app?.stop();
  await xvfb?.stop();
  if (folder) await rm(folder, { recursive: true, force: true });
});

test("Russian, Chinese and emoji messages import and are sealed as whole characters within the vault's bound", async () => {
  const input = await app.driver.findElement(By.css("input[data-chooser='export']"));
  await input.sendKeys(exportFile);
  const notice = await app.driver.wait(
    () => app.driver.executeScript("return document.querySelector('.notice.safe p, .notice.error p')?.textContent"),
    30000,
    "waiting for the import's notice",
  );
  assert.match(notice, /^4 user-authored messages came home\./);

  const bodies = (await app.sealedSnapshot()).documents.map((doc) => doc.body);
  assert.equal(bodies.length, 4);
  assert.equal(bodies[0], texts.english);
  for (const [name, text, body] of [
    ["Russian", texts.russian, bodies[1]],
    ["Chinese", texts.chinese, bodies[2]],
    ["emoji", texts.emoji, bodies[3]],
  ]) {
    assert.ok(text.startsWith(body), `${name}: the body is a prefix of the message`);
    assert.ok(Buffer.byteLength(body, "utf8") <= BODY_BYTES, `${name}: at most ${BODY_BYTES} bytes`);
    assert.ok(body.length <= 4000, `${name}: at most 4000 units`);
    // Ends between two whole characters, and the next whole character would not have fitted.
    const [next] = text.slice(body.length);
    assert.ok(next.length === 2 || !/[\ud800-\udfff]/.test(next), `${name}: no half of a pair`);
    assert.ok(Buffer.byteLength(body + next, "utf8") > BODY_BYTES, `${name}: cut no earlier than needed`);
  }
  assert.equal([...bodies[3]].length, 1000, "1000 emoji of four bytes each");
});
