// A copy of the user's whole home folder (data and config) does not open the vault when its key
// lives in the login keyring: on a fresh home whose login keyring has another password, the app
// says so in one sentence. With the key-file fallback (no keyring in the session) the same copy
// opens: that is the fallback's limit, stated in the README.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { chmod, cp, mkdtemp, readFile, readdir, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { appBinary, launchApp, startXvfb } from "../support/desktop.mjs";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
const appId = "app.halvora.local";
const vaultName = "lioro-local-vault.v1.dpapi";
const fixture = path.resolve(
  repoRoot,
  "../shared/fixtures/chatgpt-export/real-2024-browsing-two-conversations-unicode-escapes.json",
);
const importedDocuments = 5;
const keyringMode = "linux_login_keyring_xchacha20poly1305";
const keyFileMode = "linux_user_key_xchacha20poly1305";
const missingKey = "The current-user seal could not open the vault: your login keyring holds no key for it (error 19).";

const haveKeyring = ["gnome-keyring-daemon", "dbus-run-session"].every((tool) =>
  (process.env.PATH ?? "").split(":").some((dir) => existsSync(path.join(dir, tool))),
);
const skip = !existsSync(fixture)
  ? `the shared export fixture is absent: ${fixture}`
  : !haveKeyring && "gnome-keyring-daemon is not installed (scripts/bootstrap installs it)";

// Starts the app inside the driver's session bus after a login keyring unlocked with
// `password`, as a desktop login does.
async function keyringWrapper(root) {
  const wrapper = path.join(root, "with-login-keyring.sh");
  await writeFile(
    wrapper,
    `#!/bin/sh
# Without a runtime folder --start cannot find the daemon that --unlock started, and starts a
# second one, locked, which may take the bus name first: the app's save then waits on a prompt.
XDG_RUNTIME_DIR="$(dirname "$0")/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
printf '%s' "$HALVORA_TEST_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
gnome-keyring-daemon --start --components=secrets >/dev/null
exec "$HALVORA_TEST_APP" "$@"
`,
  );
  await chmod(wrapper, 0o755);
  return wrapper;
}

async function filesUnder(root, folder = "") {
  const files = [];
  for (const entry of await readdir(path.join(root, folder), { withFileTypes: true })) {
    const relative = path.posix.join(folder, entry.name);
    if (entry.isDirectory()) files.push(...(await filesUnder(root, relative)));
    else files.push(relative);
  }
  return files;
}

// A keyring that asks for its password where nobody can answer holds the app forever: fail instead.
describe("a copy of the home folder on another login", { skip, timeout: 600_000 }, () => {
  let xvfb;
  let exportFolder;
  const roots = [];
  let app;
  before(async () => {
    xvfb = await startXvfb();
    exportFolder = await mkdtemp(path.join(os.tmpdir(), "halvora-copy-export-"));
    await writeFile(path.join(exportFolder, "conversations.json"), await readFile(fixture));
  });
  after(async () => {
    await app?.stop();
    await xvfb?.stop();
    for (const folder of [exportFolder, ...roots]) if (folder) await rm(folder, { recursive: true, force: true });
  });

  const newRoot = async () => {
    const root = await mkdtemp(path.join(os.tmpdir(), "halvora-copy-"));
    roots.push(root);
    return root;
  };
  const start = async (root, password) => {
    const options = { display: xvfb.display, root };
    if (password !== undefined) {
      options.binary = await keyringWrapper(root);
      options.env = { HALVORA_TEST_KEYRING_PASSWORD: password, HALVORA_TEST_APP: appBinary() };
    }
    app = await launchApp(options);
    await app.waitForStartup();
    return app;
  };
  const stop = async () => {
    await app.stop();
    app = undefined;
  };
  const textOf = (css) => app.driver.executeScript("return document.querySelector(arguments[0])?.textContent ?? ''", css);
  const importFixture = async () => {
    const input = await app.driver.findElement(By.css("input[data-chooser='export']"));
    await input.sendKeys(path.join(exportFolder, "conversations.json"));
    await app.driver.wait(async () => /came home\./.test(await textOf(".notice.safe p")), 30000, "the import's notice");
  };
  // The home as another machine's user gets it: data and config copied whole; the login
  // keyring is that user's own (the keyring daemon keeps it under the data folder).
  const copyHome = async (from, to, { withKeyrings }) => {
    for (const folder of ["home", "data", "config"]) {
      await cp(path.join(from, folder), path.join(to, folder), {
        recursive: true,
        filter: (source) => withKeyrings || !source.startsWith(path.join(from, "data", "keyrings")),
      });
    }
  };

  it("keeps the key in the login keyring, so the copy does not open on another login", async () => {
    const original = await newRoot();
    await start(original, "first-login-password");
    const status = await app.invoke("platform_status", {});
    assert.equal(status.value?.encryptionMode, keyringMode, JSON.stringify(status));
    assert.equal(await textOf(".privacy-card span span"), "Sealed in your login keyring");
    await importFixture();
    await stop();
    // No key beside the vault: the config folder holds nothing of the app.
    const saved = await filesUnder(original, "config");
    assert.deepEqual(saved.filter((file) => file.includes(appId)), []);
    assert.ok(existsSync(path.join(original, "data", appId, vaultName)));

    const copy = await newRoot();
    await copyHome(original, copy, { withKeyrings: false });
    await start(copy, "another-login-password");
    // What the user sees: one sentence, and the page keeps every change from the vault.
    await app.driver.wait(async () => (await textOf(".notice.error p")) === missingKey, 20000, "the keyring's sentence");
    const loaded = await app.invoke("load_vault", {});
    assert.deepEqual(loaded, { ok: false, error: missingKey, type: "string" });
    await stop();
    // Nothing was written over the copied vault, and no key was made for it.
    assert.deepEqual(
      await readFile(path.join(copy, "data", appId, vaultName)),
      await readFile(path.join(original, "data", appId, vaultName)),
    );
    assert.equal(existsSync(path.join(copy, "config", appId, "vault.key")), false);

    // Back on the first login, it opens.
    await start(original, "first-login-password");
    const reopened = await app.invoke("load_vault", {});
    assert.equal(reopened.value?.documents?.length, importedDocuments, JSON.stringify(reopened).slice(0, 200));
    await stop();
  });

  it("with the key-file fallback, the same copy opens: the fallback's limit", async () => {
    const original = await newRoot();
    // No login keyring in the session: the key file keeps the key.
    await start(original);
    const status = await app.invoke("platform_status", {});
    assert.equal(status.value?.encryptionMode, keyFileMode, JSON.stringify(status));
    assert.equal(await textOf(".privacy-card span span"), "Key file only your account can read");
    await importFixture();
    await stop();
    assert.ok(existsSync(path.join(original, "config", appId, "vault.key")));

    const copy = await newRoot();
    await copyHome(original, copy, { withKeyrings: true });
    await start(copy);
    const loaded = await app.invoke("load_vault", {});
    assert.equal(loaded.value?.documents?.length, importedDocuments, JSON.stringify(loaded).slice(0, 200));
    await stop();
  });
});
