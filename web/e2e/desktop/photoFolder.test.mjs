// "Choose a photo folder" in the real app: the system's folder chooser, the folder walked with its
// subfolders, and month counts in the sealed vault that match the files; the export folder,
// whose files are read whole; and the export and its zip picked in the engine's file chooser.
// None of these picks joins the user's recently used files. WebDriver cannot show a chooser (see
// ../support/realInput.mjs), so the app is first driven to measure where its buttons are, then
// started as a user starts it and pressed and typed into through the X server; a driven start
// reads the result.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { mkdir, mkdtemp, readFile, rm, stat, symlink, utimes, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By, until } from "selenium-webdriver";
import { launchApp, repoRoot, startXvfb } from "../support/desktop.mjs";
import { activate, navItem } from "../support/pageInput.mjs";
import { realInput, startUndrivenApp } from "../support/realInput.mjs";
import { smallExport } from "../support/smallExport.mjs";
import { onePixelPng } from "../support/onePixelPng.mjs";

// Noon in the middle of a month stays in that month in every time zone.
const pictures = [
  ["summer/beach.png", "2024-07-14T12:00:00Z"],
  ["summer/boat/sail.jpg", "2024-07-16T12:00:00Z"],
  ["summer/boat/deck.jpeg", "2024-07-17T12:00:00Z"],
  ["winter/snow.png", "2024-01-15T12:00:00Z"],
];
// Pictures outside the chosen folder, reached only through links that must not be followed.
const strangers = [["stranger.png", "2023-05-15T12:00:00Z"], ["more/crowd.png", "2023-05-16T12:00:00Z"]];
const expectedMonths = { "2024-01": 1, "2024-07": 3 };

// The shared fixture's zipped export, where the shared fixtures are checked out.
const exportZip = path.resolve(repoRoot, "../shared/fixtures/chatgpt-export/sharded/export.zip");

// The user's recently used files before the app starts: other apps' entries, one of them older
// than GTK's age limit, which a chooser rewriting the list would drop.
const recentEntry = (uri, mime, app, when) => `
  <bookmark href="${uri}" added="${when}" modified="${when}" visited="${when}">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="${mime}"/>
        <bookmark:applications>
          <bookmark:application name="${app}" exec="&apos;${app.toLowerCase()} %u&apos;" modified="${when}" count="1"/>
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>`;
const seededRecentFiles = `<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>${[
  recentEntry("file:///home/someone/Documents/budget.ods", "application/vnd.oasis.opendocument.spreadsheet", "LibreOffice", "2019-03-02T10:00:00.000000Z"),
  recentEntry("file:///home/someone/Pictures/cat.jpg", "image/jpeg", "Loupe", "2026-12-01T09:30:00.000000Z"),
  recentEntry("file:///home/someone/notes.txt", "text/plain", "gedit", "2026-12-16T18:45:00.000000Z"),
].join("")}
</xbel>
`;

const folderChooser = "^Choose a folder$";
const fileChooser = "^Select Files?$";

async function placeFile(file, when, bytes = onePixelPng) {
  await mkdir(path.dirname(file), { recursive: true });
  await writeFile(file, bytes);
  await utimes(file, new Date(when), new Date(when));
}

const centre = (driver, xpath) =>
  driver.executeScript(
    `const element = document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
     const box = element.getBoundingClientRect();
     return { x: box.x + box.width / 2, y: box.y + box.height / 2, inView: box.bottom <= innerHeight && box.right <= innerWidth };`,
    xpath,
  );

const cardButton = (card, name) => `//article[.//h3[normalize-space(.)='${card}']]//button[normalize-space(.)='${name}']`;

describe("folders picked in the real folder chooser", () => {
  let xvfb;
  let root;
  let chosen;
  let exportFolder;
  let input;
  let undriven;
  // Where the person presses, in screen pixels, measured in a driven run of the same window.
  let spots;
  const vaultFile = () => path.join(root, "data", "app.halvora.local", "lioro-local-vault.v1.dpapi");
  // Where GTK keeps the list: the data folder ($XDG_DATA_HOME) the app is started with.
  const recentFiles = () => path.join(root, "data", "recently-used.xbel");

  before(async () => {
    xvfb = await startXvfb();
    input = realInput(xvfb.display);
    root = await mkdtemp(path.join(os.tmpdir(), "halvora-photo-folder-"));
    chosen = path.join(root, "pictures");
    const outside = path.join(root, "elsewhere");
    for (const [name, when] of pictures) await placeFile(path.join(chosen, name), when);
    await placeFile(path.join(chosen, "winter", "notes.txt"), "2024-01-20T12:00:00Z", "not a picture");
    for (const [name, when] of strangers) await placeFile(path.join(outside, name), when);
    await symlink(path.join(outside, "stranger.png"), path.join(chosen, "winter", "linked.png"));
    await symlink(path.join(outside, "more"), path.join(chosen, "more"));
    await symlink("..", path.join(chosen, "summer", "boat", "up")); // a loop
    // An unzipped export: a folder input that reads what it is given, so it gets the real files.
    exportFolder = path.join(root, "export");
    await placeFile(path.join(exportFolder, "conversations.json"), "2024-02-01T12:00:00Z", smallExport.text);
    await placeFile(path.join(exportFolder, "chat.html"), "2024-02-01T12:00:00Z", "<html></html>");
    await mkdir(path.join(root, "data"), { recursive: true });
    await writeFile(recentFiles(), seededRecentFiles, { mode: 0o600 });
  });

  after(async () => {
    await undriven?.stop();
    await xvfb?.stop();
    if (root) await rm(root, { recursive: true, force: true });
  });

  it("finds the buttons in a driven run of the same window", async () => {
    const app = await launchApp({ display: xvfb.display, root });
    try {
      await app.waitForStartup();
      const { driver } = app;
      // The page's own pixels against the screen's: the window's place on the display.
      await driver.executeScript(
        "window.__press = null; addEventListener('pointerdown', (e) => { window.__press = [e.clientX, e.clientY]; }, true);",
      );
      const heading = await centre(driver, "//header//h1");
      await input.click(heading.x, heading.y);
      const [pageX, pageY] = await driver.wait(() => driver.executeScript("return window.__press"), 5000);
      const toScreen = ({ x, y, inView }) => {
        assert.ok(inView, "the button shows without scrolling");
        return { x: x + Math.round(heading.x) - pageX, y: y + Math.round(heading.y) - pageY };
      };

      const context = await centre(driver, navItem("Context"));
      await activate(driver, await driver.findElement(By.xpath(navItem("Context"))));
      await driver.wait(until.elementLocated(By.xpath(cardButton("Photo rhythm", "Choose a photo folder"))), 10000);
      spots = {
        context: toScreen(context),
        photos: toScreen(await centre(driver, cardButton("Photo rhythm", "Choose a photo folder"))),
        exportFile: toScreen(await centre(driver, cardButton("Private ChatGPT", "Choose conversations.json"))),
        exportFolder: toScreen(await centre(driver, cardButton("Private ChatGPT", "Choose export folder"))),
      };
    } finally {
      await app.stop();
    }
  });

  // Starts the app as a user does and waits for its page: until the page is up, presses do
  // nothing, and the engine's own file chooser for the export showing means it is. Each start
  // opens on a page without notices, so the buttons stand where they were measured.
  async function startUndriven() {
    undriven = startUndrivenApp({ display: xvfb.display, root });
    for (let attempt = 0; attempt < 4; attempt += 1) {
      await new Promise((resolve) => setTimeout(resolve, 2000));
      await input.click(spots.context.x, spots.context.y);
      await new Promise((resolve) => setTimeout(resolve, 800));
      await input.click(spots.exportFile.x, spots.exportFile.y);
      if (await input.showsWindow(fileChooser, 15000)) return;
    }
    assert.fail(`the export button opened no file chooser\n${undriven.output()}`);
  }

  async function stopUndriven() {
    await undriven.stop();
    undriven = undefined;
  }

  it("offers a file chooser for the export and a folder chooser for photos; cancelling imports nothing", async () => {
    assert.ok(spots, "the buttons were found");
    await startUndriven();
    assert.deepEqual(await input.windows(folderChooser), []);
    await input.key("Escape");
    await input.waitForNoWindow(fileChooser);

    await input.click(spots.photos.x, spots.photos.y);
    assert.ok(await input.showsWindow(folderChooser, 15000), "the photo button opened the folder chooser");
    assert.deepEqual(await input.windows(fileChooser), []);
    await input.key("Escape");
    await input.waitForNoWindow(folderChooser);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(existsSync(vaultFile()), false, "nothing was saved");
    await stopUndriven();
  });

  const vaultIdentity = () => stat(vaultFile()).then((info) => info.ino, () => null);

  // The import's save replaces the vault file.
  async function waitForSave(before, what) {
    const deadline = Date.now() + 30000;
    while (Date.now() < deadline) {
      if ((await vaultIdentity()) !== before) return;
      await new Promise((resolve) => setTimeout(resolve, 250));
    }
    assert.fail(`the import of ${what} never reached the vault\n${undriven.output()}`);
  }

  // Ctrl+L opens the chooser's location field, where the path is pasted. GTK 4.18 then completes
  // it with what the folder's entries begin with, selected after the cursor ("export/c"), and
  // Delete takes that away.
  async function enterPath(target) {
    await input.key("ctrl+l");
    await input.paste(target);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await input.key("Delete");
  }

  // Enter chooses the folder on GTK 4.18; GTK 4.8 goes into it first and chooses it on a second
  // Enter, which on 4.18 would reach the page instead.
  async function chooseFolder(button, folder) {
    const before = await vaultIdentity();
    await input.click(button.x, button.y);
    assert.ok(await input.showsWindow(folderChooser, 15000), "the button opened the folder chooser");
    await enterPath(`${folder}/`);
    await input.key("Return");
    if (!(await input.closesWindow(folderChooser, 2000))) await input.key("Return");
    await input.waitForNoWindow(folderChooser);
    await waitForSave(before, folder);
  }

  // In the file chooser that startUndriven leaves open, Enter on a file's path picks it.
  async function chooseFile(file) {
    const before = await vaultIdentity();
    await enterPath(file);
    await input.key("Return");
    await input.waitForNoWindow(fileChooser);
    await waitForSave(before, file);
  }

  it("imports the photo folder and the export folder chosen in the folder chooser", async () => {
    for (const [button, folder] of [[spots.photos, chosen], [spots.exportFolder, exportFolder]]) {
      await startUndriven();
      await input.key("Escape");
      await input.waitForNoWindow(fileChooser);
      await chooseFolder(button, folder);
      await stopUndriven();
    }
  });

  it("sealed one count per month of the pictures in the folder and its subfolders, the export's messages, and shows them", async () => {
    const app = await launchApp({ display: xvfb.display, root });
    try {
      await app.watchPage();
      await app.waitForStartup();
      const vault = await app.sealedSnapshot();
      const source = vault.sources.find((entry) => entry.id === "local-photos");
      const months = Object.fromEntries(
        vault.documents
          .filter((document) => document.sourceId === "local-photos")
          .map((document) => [document.title.replace("Photo rhythm · ", ""), Number(/count: (\d+)$/.exec(document.body)[1])]),
      );
      assert.deepEqual(months, expectedMonths, "one count per month of the pictures inside the folder, none from outside");
      assert.equal(source.recordCount, pictures.length);
      assert.equal(source.summary, `${pictures.length} selected images reduced to 2 month-level rhythm records.`);
      const exported = vault.documents.filter((document) => document.sourceId === "local-chatgpt");
      assert.equal(exported.length, smallExport.messages, "the export folder's conversations.json was read whole");

      const { driver } = app;
      await activate(driver, await driver.findElement(By.xpath(navItem("Context"))));
      const card = "//article[.//h3[normalize-space(.)='Photo rhythm']]";
      // Read as the DOM holds it: WebDriver's visible text is empty while the screen fades in.
      const textOf = async (xpath) =>
        driver.executeScript("return arguments[0].textContent", await driver.wait(until.elementLocated(By.xpath(xpath)), 10000));
      assert.equal(await textOf(`${card}//p[contains(., 'selected images')]`), source.summary);
      assert.equal(await textOf(`${card}//*[contains(@class, 'record-count')]`), "2 local records");
      await app.screenshot("photo-folder-imported");
      assert.deepEqual(await app.watched(), []);
    } finally {
      await app.stop();
    }
  });

  // Each start opens on an empty vault, so the buttons stand where they were measured.
  it("imports conversations.json and the export's zip picked in the engine's file chooser", async () => {
    const files = [path.join(exportFolder, "conversations.json"), ...(existsSync(exportZip) ? [exportZip] : [])];
    for (const file of files) {
      await rm(vaultFile(), { force: true });
      await startUndriven();
      await chooseFile(file);
      await stopUndriven();
    }
  });

  it("left the user's recently used files exactly as they were", async () => {
    assert.equal(await readFile(recentFiles(), "utf8"), seededRecentFiles);
  });
});
