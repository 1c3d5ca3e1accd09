// Mail, calendars and address books in the real app: a Sent mailbox written by mutt, a calendar
// written by khal and an address book written by abook, each with a marker word in every place
// that must stay out (headers, addresses, quotes, forwards, signatures, Bcc, attachment names,
// event titles, descriptions, places, rooms, every vCard field but the names), chosen together on
// the card. The card asks whose mail it is; one person found in all three is confirmed once;
// after a restart, forgetting the mail leaves the calendar's evidence. Nothing marked reaches the
// page's text or the sealed vault. Then the charset WebKit decodes wrongly with a reused decoder.
import assert from "node:assert/strict";
import { mkdtemp, readFile, readdir, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { driverAxeViolations } from "../support/axe.mjs";
import { launchApp, repoRoot, startXvfb } from "../support/desktop.mjs";
import { openScreen, pressAt, waitForPage } from "../support/pageInput.mjs";

const fixtures = path.join(repoRoot, "web/e2e/fixtures/mail");
const shared = path.join(repoRoot, "../shared/fixtures/mail");
const MARKER = /quixotry/i;

let xvfb;
let root;
let app;

before(async () => {
  xvfb = await startXvfb();
  root = await mkdtemp(path.join(os.tmpdir(), "halvora-mail-"));
});

after(async () => {
  await app?.stop();
  await xvfb?.stop();
  if (root) await rm(root, { recursive: true, force: true });
});

async function start() {
  await app?.stop();
  app = await launchApp({ display: xvfb.display, root });
  await app.waitForStartup();
  return app.driver;
}

const script = (driver, body, ...args) => driver.executeScript(body, ...args);

const mailCard = "//article[@data-source-kind='email']";
const noticeSays = (pattern) => `${pattern}.test(document.querySelector(".notice p")?.textContent ?? "")`;

// The engine's own file chooser takes several paths at once, one a line.
async function choose(driver, paths) {
  await driver.findElement(By.css("input[data-chooser='mail']")).sendKeys(paths.join("\n"));
}

async function answerYes(driver) {
  await waitForPage(driver, `document.querySelector(".owner-question")`, "the card's question");
  const asked = await script(driver, `return document.querySelector(".owner-question p").textContent`);
  assert.match(asked, /^Is \S+@example\.(net|org) your address\?/);
  assert.equal(await script(driver, "return document.activeElement?.textContent"), "Yes, it is mine");
  await pressAt(driver, `${mailCard}//button[normalize-space(.)='Yes, it is mine']`);
}

test("sent mail, a calendar and an address book chosen on the card: one person from all three, and nothing marked kept", async () => {
  let driver = await start();
  await openScreen(driver, "Context");
  const calendar = path.join(fixtures, "marked-calendar-khal");
  const events = (await readdir(calendar)).filter((name) => name.endsWith(".ics")).map((name) => path.join(calendar, name));
  await choose(driver, [path.join(fixtures, "marked-sent-mutt.mbox"), ...events, path.join(fixtures, "marked-contacts-abook.vcf")]);
  await answerYes(driver);
  await waitForPage(driver, noticeSays("/mails you sent were read/"), "the import");
  const notice = await script(driver, `return document.querySelector(".notice p").textContent`);
  assert.match(notice, /^6 mails you sent were read: 6 kept as your own words/);
  assert.match(notice, /8 events of the latest three years/);
  assert.match(notice, /7 address cards read; 4 people of them also in your mail or calendar/);
  await app.screenshot("mail-card-connected");
  assert.deepEqual(await driverAxeViolations(driver), []);

  await openScreen(driver, "Connections");
  const mara = "//article[contains(@class,'suggestion-card')][.//h3[normalize-space(.)='Mara Lindqvist']]";
  await driver.wait(until.elementLocated(By.xpath(mara)), 10000);
  assert.deepEqual(
    await script(driver, `return [...document.evaluate(arguments[0], document, null, 9, null).singleNodeValue.querySelectorAll(".suggestion-head p")].map((p) => p.textContent.split(" · ").slice(0, 2).join(" · "))`, mara),
    ["Calendar · 7 meetings with them", "Mail · 4 mails you sent them", "Address book · a card of yours names them"],
  );
  assert.doesNotMatch(await script(driver, "return document.body.innerText"), MARKER);
  await app.screenshot("mail-suggestions");
  assert.deepEqual(await driverAxeViolations(driver), []);
  await pressAt(driver, `${mara}//button[normalize-space(.)='Add to my people']`);
  await waitForPage(driver, `document.querySelector("#person-name")?.textContent === "Mara Lindqvist"`, "Mara to be added");

  driver = await start();
  await openScreen(driver, "Connections");
  await waitForPage(driver, `document.querySelector("#person-name")?.textContent === "Mara Lindqvist"`, "Mara after a restart");
  let sealed = await app.sealedSnapshot();
  const references = (snapshot) =>
    snapshot.people.find((person) => person.displayName === "Mara Lindqvist").references.map((reference) => [reference.sourceKind, reference.evidenceCount, Object.keys(reference.months ?? {}).length > 0]);
  assert.deepEqual(references(sealed), [["email", 4, true], ["calendar", 7, true], ["contacts", 1, false]]);
  assert.doesNotMatch(JSON.stringify(sealed), MARKER);
  const kept = sealed.documents.filter((document) => document.sourceKind === "email" && document.tags.includes("sent")).map((document) => document.body).join("\n");
  for (const word of ["lanterns", "orchard", "提灯"]) assert.ok(kept.includes(word), `${word} was kept`);
  for (const word of ["Shall I get four", "gate code 4711"]) assert.ok(!kept.includes(word), `${word} stayed out`);

  await openScreen(driver, "Context");
  await pressAt(driver, `${mailCard}//button[normalize-space(.)='Forget email']`);
  await pressAt(driver, "//div[@role='dialog']//button[normalize-space(.)='Disconnect & forget']");
  await waitForPage(driver, noticeSays("/were forgotten/"), "the forget");
  sealed = await app.sealedSnapshot();
  assert.deepEqual(sealed.sources.map((source) => source.kind).sort(), ["calendar", "contacts"]);
  assert.ok(!sealed.documents.some((document) => document.sourceKind === "email"), "the mail's documents went");
  assert.ok(sealed.documents.some((document) => document.sourceKind === "calendar"), "the calendar's stay");
  assert.deepEqual(references(sealed), [["calendar", 7, true], ["contacts", 1, false]]);
  await app.screenshot("mail-card-after-forget");
});

test("the marked samples of other mail programs keep nothing marked", async () => {
  const driver = await start();
  await openScreen(driver, "Context");
  const maildir = path.join(fixtures, "marked-mutt-maildir/cur");
  const picked = [
    ...["takeout-like", "thunderbird-imap-like", "formail", "mexport-mboxrd", "python-mailbox"].map((name) => path.join(fixtures, `marked-${name}.mbox`)),
    ...(await readdir(maildir)).map((name) => path.join(maildir, name)),
    path.join(fixtures, "marked-google-like.ics"),
    ...["khard", "abook", "android-21", "apple-30", "google-30"].map((name) => path.join(fixtures, `marked-${name}.vcf`)),
  ];
  await choose(driver, picked);
  await waitForPage(driver, `document.querySelector(".owner-question") || ${noticeSays("/mails you sent were read/")}`, "the import");
  if (await script(driver, `return document.querySelector(".owner-question") !== null`)) await answerYes(driver);
  await waitForPage(driver, noticeSays("/mails you sent were read/"), "the import");
  await openScreen(driver, "Connections");
  for (const screen of ["Connections", "Context"]) {
    await openScreen(driver, screen);
    assert.doesNotMatch(await script(driver, "return document.body.innerText"), MARKER, screen);
  }
  assert.doesNotMatch(JSON.stringify(await app.sealedSnapshot()), MARKER);
});

test("two ISO-2022-JP mails in one mailbox both come out right in the real engine", async () => {
  const cur = path.join(shared, "mutt-maildir/cur");
  const [japanese] = await Promise.all(
    (await readdir(cur)).map(async (name) => ({ name, bytes: await readFile(path.join(cur, name), "latin1") })),
  ).then((all) => all.filter((one) => /iso-2022-jp/i.test(one.bytes)));
  // The same sent copy twice, a month apart, as two messages: a decoder reused for the second
  // puts U+FFFD first.
  const copies = ["Mon, 02 Mar 2026 10:00:00 +0000", "Thu, 02 Apr 2026 10:00:00 +0000"].map((date, at) => {
    const separator = new Date(date).toUTCString().replace(/^(\w+), (\d+) (\w+) (\d+) (\S+) GMT$/, "$1 $3 $2 $5 $4");
    const message = japanese.bytes.replace(/^Date: .*$/m, `Date: ${date}`).replace(/^Message-ID: <([^>]*)>$/im, `Message-ID: <${at}.$1>`);
    return `From ada@example.org ${separator}\n${message}\n`;
  });
  const mbox = path.join(root, "japanese.mbox");
  await writeFile(mbox, copies.join(""), "latin1");

  const driver = await start();
  await openScreen(driver, "Context");
  await choose(driver, [mbox]);
  await answerYes(driver);
  await waitForPage(driver, noticeSays("/mails you sent were read/"), "the import");
  const bodies = (await app.sealedSnapshot()).documents.filter((document) => document.tags.includes("sent")).map((document) => document.body);
  assert.deepEqual(bodies, ["日本語のメールです。よろしくお願いします。", "日本語のメールです。よろしくお願いします。"]);
});
