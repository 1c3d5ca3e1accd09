// The app leaves nothing on disk but the sealed vault (and, with no login keyring in the
// session, the key file that opens it, in another folder): after a whole session, with an import through the real file input, a chat turn with
// the model service and a restart, every file under the session's home folders is accounted for.
import assert from "node:assert/strict";
import { lstat, mkdir, mkdtemp, readFile, readdir, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { launchApp, startXvfb } from "../support/desktop.mjs";
import { startFakeOllama } from "../support/fakeOllama.mjs";
import { sharedNetwork } from "../support/networkNamespace.mjs";
import { activate, navItem, typeAndPressEnter } from "../support/pageInput.mjs";
import { smallExport } from "../support/smallExport.mjs";

const appId = "app.halvora.local";
const vaultName = "lioro-local-vault.v1.dpapi";
const message = "Which picnic did I plan at the orchard?";
const reply = "The marmalade one, at the orchard.";
// The folders that outlive a login; the runtime folder is memory that the desktop session clears.
const diskFolders = ["home", "data", "config", "cache"];
// The GL driver's cache of compiled shader programs, which every program that draws with GL
// keeps under the cache folder: the compositor's shaders, none of the page's content.
const glShaderCache = /^cache\/mesa_shader_cache[^/]*\//;

async function filesUnder(root, folder = "") {
  const files = [];
  for (const entry of await readdir(path.join(root, folder), { withFileTypes: true })) {
    const relative = path.posix.join(folder, entry.name);
    if (entry.isDirectory()) files.push(`${relative}/`, ...(await filesUnder(root, relative)));
    else files.push(relative);
  }
  return files;
}

describe("a whole session on disk", { skip: await sharedNetwork() }, () => {
  let xvfb;
  let ollama;
  let root;
  let runtimeDir;
  let exportFolder;
  let app;
  before(async () => {
    xvfb = await startXvfb();
    ollama = await startFakeOllama({ reply });
    root = await mkdtemp(path.join(os.tmpdir(), "halvora-sealed-"));
    // As on a desktop, where the session's runtime folder is its own and not the cache folder.
    runtimeDir = path.join(root, "runtime");
    await mkdir(runtimeDir, { mode: 0o700 });
    exportFolder = await mkdtemp(path.join(os.tmpdir(), "halvora-sealed-export-"));
    await writeFile(path.join(exportFolder, "conversations.json"), smallExport.text);
  });
  after(async () => {
    await app?.stop();
    await ollama?.close();
    await xvfb?.stop();
    for (const folder of [root, exportFolder]) if (folder) await rm(folder, { recursive: true, force: true });
  });

  const start = async () => {
    app = await launchApp({ display: xvfb.display, root, env: { XDG_RUNTIME_DIR: runtimeDir } });
    await app.waitForStartup();
    await app.watchPage();
  };
  const textOf = (css) => app.driver.executeScript("return document.querySelector(arguments[0])?.textContent ?? ''", css);

  test("leaves only the vault in the data folder and the key in the config folder", async () => {
    await start();
    const input = await app.driver.findElement(By.css("input[data-chooser='export']"));
    await input.sendKeys(path.join(exportFolder, "conversations.json"));
    await app.driver.wait(async () => /came home\./.test(await textOf(".notice.safe p")), 30000, "the import's notice");

    await activate(app.driver, await app.driver.findElement(By.xpath(navItem("Lioro"))));
    await typeAndPressEnter(app.driver, await app.driver.findElement(By.css(".composer textarea")), message);
    await app.driver.wait(async () => (await textOf(".turn.lioro:last-child p")) === reply, 30000, "the model's reply");
    assert.equal(ollama.requests.filter((request) => request.url === "/api/generate").length, 1);
    assert.deepEqual(await app.watched(), []);
    await app.stop();

    // The restart reads the vault the first run sealed.
    await start();
    const stored = await app.invoke("load_vault", {});
    assert.equal(stored.value?.documents?.length, smallExport.messages, JSON.stringify(stored));
    assert.deepEqual(await app.watched(), []);
    await app.stop();
    app = undefined;

    assert.deepEqual(await readdir(path.join(root, "data", appId)), [vaultName]);
    const onDisk = [];
    for (const folder of diskFolders) onDisk.push(...(await filesUnder(root, folder)));
    // The session bus starts the desktop's keyring daemon when the app asks for the login
    // keyring; with no login keyring in this session it makes only its empty folder, and the key
    // file keeps the vault's key.
    assert.deepEqual(
      onDisk.filter((file) => !glShaderCache.test(file) && file !== "data/keyrings/").sort(),
      [`config/${appId}/`, `config/${appId}/vault.key`, `data/${appId}/`, `data/${appId}/${vaultName}`],
    );
    assert.deepEqual(onDisk.filter((file) => file.startsWith("data/keyrings/") && file !== "data/keyrings/"), []);

    // Nor does the web view's runtime folder carry the app's name or anything the user said.
    const inMemory = await filesUnder(root, "runtime");
    assert.deepEqual(inMemory.filter((file) => file.includes(appId)), []);
    const words = [...smallExport.plaintext, message, reply];
    for (const file of [...onDisk, ...inMemory].filter((name) => !name.endsWith("/"))) {
      if (!(await lstat(path.join(root, file))).isFile()) continue;  // the session's sockets
      const bytes = await readFile(path.join(root, file));
      for (const word of words) {
        for (const encoding of ["utf8", "utf16le"]) {
          assert.ok(!bytes.includes(Buffer.from(word, encoding)), `${file} holds "${word}" in the clear (${encoding})`);
        }
      }
    }
  });
});
