// Browser history in the real app: Chromium's History and Firefox's places.sqlite, as the
// browsers wrote them, picked together, reduced in the page, sealed, still there after a
// restart and forgotten whole, while the sources that stay gated keep their notice.
import assert from "node:assert/strict";
import { copyFile, mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { By } from "selenium-webdriver";
import initSqlJs from "sql.js/dist/sql-asm.js";
import { repoRoot } from "../support/desktop.mjs";
import { contextScreenSession, forgetAndCheckGate } from "../support/contextScreen.mjs";

const fixtures = path.join(repoRoot, "web/e2e/fixtures/browser-history");
// The word the walk put in every title, path, query, search term, download and private page
// (README.md beside the files); the domains and counts are the README's too.
const marker = "hushmark";
const domains = ["example.com", "example.co.uk", "example.org", "google.com", "example.net"];
const visits = 19;

// Hosts that only a private network answers for, whose labels name a person, an employer or a
// home: none is a site, and none may reach the vault.
const privateUrls = [
  "http://alices-macbook.local:5000/",
  "http://fritz.box/",
  "https://jira.acme-corp.internal/browse/HR-12",
  "http://nas.lan/",
  "http://router.home.arpa/",
  "http://localhost.localdomain/",
];
const privateWords = ["alices-macbook", "fritz", "acme-corp", "nas.lan", "home.arpa", "localdomain"];

// Chromium's History from the fixtures with a link to each private host added in its last
// month, in Chromium's own tables: the file the browser would have written had it gone there.
async function historyWithPrivateHosts() {
  const SQL = await initSqlJs();
  const db = new SQL.Database(await readFile(path.join(fixtures, "History")));
  const [[latest]] = db.exec("SELECT max(visit_time) FROM visits")[0].values;
  const linkThatEndsItsChain = 0x30000000;
  privateUrls.forEach((url, i) => {
    const time = latest + (i + 1) * 1_000_000;
    db.run("INSERT INTO urls (url, title, visit_count, last_visit_time) VALUES (?, ?, 1, ?)", [url, `${marker} ${url}`, time]);
    db.run("INSERT INTO visits (url, visit_time, from_visit, transition) VALUES (last_insert_rowid(), ?, 0, ?)", [time, linkThatEndsItsChain]);
  });
  const bytes = db.export();
  db.close();
  return bytes;
}

let picked;
let privateHistory;
const session = contextScreenSession("web-rhythm", async (root) => {
  picked = ["History", "places.sqlite"].map((name) => path.join(root, name));
  await Promise.all(picked.map((file) => copyFile(path.join(fixtures, path.basename(file)), file)));
  privateHistory = path.join(root, "private", "History");
  await mkdir(path.dirname(privateHistory));
  await writeFile(privateHistory, await historyWithPrivateHosts());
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
  assert.equal(await view.cardText("App rhythm", ".state"), "Finish on PC");

  await forgetAndCheckGate(view, "Web rhythm");
});

test("a history that went to private network names keeps none of them", async () => {
  const view = await session.start();
  await view.driver.findElement(By.css("input[data-chooser='history']")).sendKeys(privateHistory);
  // The fixture's own nine navigations, and none of the six to private names.
  await view.waitForText(".notice.safe p", /^9 visits became domain-level rhythm\. /);
  const sealed = JSON.stringify(await view.app.sealedSnapshot()).toLowerCase();
  for (const word of privateWords) assert.ok(!sealed.includes(word), `${word} was sealed`);
  assert.ok(!sealed.includes(marker));
  await forgetAndCheckGate(view, "Web rhythm");
});
