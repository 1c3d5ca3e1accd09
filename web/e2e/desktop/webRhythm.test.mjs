// Browser history in the real app: Chromium's History and Firefox's places.sqlite, as the
// browsers wrote them, picked together, reduced in the page, sealed, still there after a
// restart and forgotten whole, while the sources that stay gated keep their notice.
import assert from "node:assert/strict";
import { copyFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { By } from "selenium-webdriver";
import { repoRoot } from "../support/desktop.mjs";
import { contextScreenSession, forgetAndCheckGate } from "../support/contextScreen.mjs";

const fixtures = path.join(repoRoot, "web/e2e/fixtures/browser-history");
// The word the walk put in every title, path, query, search term, download and private page
// (README.md beside the files); the domains and counts are the README's too.
const marker = "hushmark";
const domains = ["example.com", "example.co.uk", "example.org", "google.com", "example.net"];
const visits = 19;

let picked;
const session = contextScreenSession("web-rhythm", async (root) => {
  picked = ["History", "places.sqlite"].map((name) => path.join(root, name));
  await Promise.all(picked.map((file) => copyFile(path.join(fixtures, path.basename(file)), file)));
});

test("two browsers' histories import, survive a restart and are forgotten whole", async () => {
  let view = await session.start();
  assert.equal(await view.cardText("Web rhythm", ".state"), "Not connected");
  await view.driver.findElement(By.css("input[data-chooser='history']")).sendKeys(picked.join("\n"));
  // places.sqlite is in WAL mode and its -wal was not picked: the receipt says so.
  await view.waitForText(".notice.safe p", new RegExp(`^${visits} visits became domain-level rhythm\\. .*-wal`));
  assert.equal(await view.cardText("Web rhythm", ".record-count"), `${domains.length} local records`);

  // The vault as the next start reads it from disk, through halvora-invoke.
  const sealed = await view.app.sealedSnapshot();
  assert.deepEqual(sealed.documents.map((doc) => doc.id), domains.map((domain) => `web-${domain}`));
  const unsealed = JSON.stringify(sealed).toLowerCase();
  assert.ok(!unsealed.includes(marker), "no URL, path, query, title, search term or private page was sealed");
  assert.doesNotMatch(unsealed, /https?:|\.html|127\.0\.0\.1|localhost|intranet/);

  view = await session.start();
  await view.waitForText(`.source-card[data-source-kind='browser_rhythm'] .record-count`, new RegExp(`^${domains.length} local records$`));
  assert.equal(await view.cardText("Email & calendar", ".state"), "Finish on PC");

  await forgetAndCheckGate(view, "Web rhythm");
});
