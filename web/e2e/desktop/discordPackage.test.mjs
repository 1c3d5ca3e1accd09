// A Discord package in the real app: picked as the download gives it, reduced in the page's
// worker, sealed, still there after a restart, and forgotten whole, while the sources that stay
// gated keep their notice.
import assert from "node:assert/strict";
import { mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { By } from "selenium-webdriver";
import { startXvfb } from "../support/desktop.mjs";
import { card, openContextScreen } from "../support/contextScreen.mjs";
import { discordPackage, marker } from "../support/discordPackage.mjs";

let xvfb;
let root;
let app;
let zipFile;
before(async () => {
  xvfb = await startXvfb();
  // One folder for both launches, so the second finds the first one's vault.
  root = await mkdtemp(path.join(os.tmpdir(), "halvora-discord-"));
  zipFile = path.join(root, "package.zip");
  await writeFile(zipFile, discordPackage.zip);
});
after(async () => {
  await app?.stop();
  await xvfb?.stop();
  if (root) await rm(root, { recursive: true, force: true });
});

async function start() {
  const view = await openContextScreen({ display: xvfb.display, root });
  app = view.app;
  return view;
}

test("a Discord package imports, survives a restart and is forgotten whole", async () => {
  let view = await start();
  assert.equal(await view.cardText("Discord", ".state"), "Not connected");
  await view.driver.findElement(By.css("input[data-chooser='discord']")).sendKeys(zipFile);
  await view.waitForText(".notice.safe p", new RegExp(`^${discordPackage.documents} messages you sent came home\\.`));
  assert.equal(await view.cardText("Discord", ".record-count"), `${discordPackage.documents} local records`);

  const sealed = (await readFile(path.join(app.dataDir, "lioro-local-vault.v1.dpapi"))).toString("utf8");
  assert.ok(!sealed.includes("ship it"), "the vault file holds what was kept only sealed");
  const stored = await app.invoke("load_vault", {});
  assert.deepEqual(stored.value.documents.map((doc) => doc.body), discordPackage.kept);
  // The vault as the next start reads it from disk: names, guild and channel names, recipients,
  // index entries, attachment URLs and file names, and account data all carry the marker.
  const unsealed = JSON.stringify(await app.sealedSnapshot());
  assert.ok(unsealed.includes("see you at the lake"), "the sealed vault holds the kept messages");
  assert.ok(!unsealed.includes(marker), "nothing that must stay out was sealed");

  await app.stop();
  app = undefined;
  view = await start();
  await view.waitForText(`.source-card[data-source-kind='discord'] .record-count`, /^2 local records$/);
  assert.equal(await view.cardText("Email & calendar", ".state"), "Finish on PC");
  assert.equal(await view.cardText("App rhythm", ".state"), "Finish on PC");

  await view.press("Disconnect & forget", card("Discord"));
  await view.press("Disconnect & forget", "//div[@role='dialog']");
  await view.waitForText(".notice.safe p", /^That source and its derived local documents were forgotten\.$/);
  assert.equal(await view.cardText("Discord", ".state"), "Not connected");
  const forgotten = await app.invoke("load_vault", {});
  assert.deepEqual([forgotten.value.sources, forgotten.value.documents], [[], []]);

  await view.press("See PC gate", card("Email & calendar"));
  await view.waitForText(".notice.warm p", /^Email & calendar is scaffolded but stays gated/);
});
