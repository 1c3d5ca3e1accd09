// A Discord package in the real app: picked as the download gives it, reduced in the page's
// worker, sealed, still there after a restart, and forgotten whole, while the sources that stay
// gated keep their notice.
import assert from "node:assert/strict";
import { readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { By } from "selenium-webdriver";
import { contextScreenSession, forgetAndCheckGate } from "../support/contextScreen.mjs";
import { discordPackage, marker } from "../support/discordPackage.mjs";

let zipFile;
const session = contextScreenSession("discord", async (root) => {
  zipFile = path.join(root, "package.zip");
  await writeFile(zipFile, discordPackage.zip);
});

test("a Discord package imports, survives a restart and is forgotten whole", async () => {
  let view = await session.start();
  assert.equal(await view.cardText("Discord", ".state"), "Not connected");
  await view.driver.findElement(By.css("input[data-chooser='discord']")).sendKeys(zipFile);
  await view.waitForText(".notice.safe p", new RegExp(`^${discordPackage.documents} messages you sent came home\\.`));
  assert.equal(await view.cardText("Discord", ".record-count"), `${discordPackage.documents} local records`);

  const sealed = (await readFile(path.join(view.app.dataDir, "lioro-local-vault.v1.dpapi"))).toString("utf8");
  assert.ok(!sealed.includes("ship it"), "the vault file holds what was kept only sealed");
  const stored = await view.app.invoke("load_vault", {});
  assert.deepEqual(stored.value.documents.map((doc) => doc.body), discordPackage.kept);
  // The vault as the next start reads it from disk: names, guild and channel names, recipients,
  // index entries, attachment URLs and file names, and account data all carry the marker.
  const unsealed = JSON.stringify(await view.app.sealedSnapshot());
  assert.ok(unsealed.includes("see you at the lake"), "the sealed vault holds the kept messages");
  assert.ok(!unsealed.includes(marker), "nothing that must stay out was sealed");

  view = await session.start();
  await view.waitForText(`.source-card[data-source-kind='discord'] .record-count`, /^2 local records$/);
  assert.equal(await view.cardText("Email & calendar", ".state"), "Not connected");
  assert.equal(await view.cardText("App rhythm", ".state"), "Finish on PC");

  await forgetAndCheckGate(view, "Discord");
});
