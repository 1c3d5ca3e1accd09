// The Debian package as a user gets it (`make package` builds it): its desktop entry, AppStream
// metadata and package pass their validators, and it installs, starts until its page is ready,
// carries the vault's key to another home's login keyring, and is removed again without a file of
// its own left behind. The app runs on temporary folders only.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync } from "node:fs";
import { access, constants, mkdtemp, readdir, readFile, rm, stat } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";
import { launchApp, repoRoot, startXvfb } from "../support/desktop.mjs";
import { sharedNetwork } from "../support/networkNamespace.mjs";

const exec = promisify(execFile);
const packageName = "halvora-local";
const appId = "app.halvora.local";
const desktopEntry = `usr/share/applications/${appId}.desktop`;
const metainfo = `usr/share/metainfo/${appId}.metainfo.xml`;

/** The newest .deb that cpack left in the build tree (HALVORA_BUILD_DIR, else build/native). */
async function builtPackage() {
  const dir = path.resolve(repoRoot, process.env.HALVORA_BUILD_DIR ?? "build/native", "package");
  const debs = (await readdir(dir).catch(() => [])).filter((name) => name.startsWith(`${packageName}_`) && name.endsWith(".deb"));
  if (debs.length === 0) throw new Error(`no ${packageName} package in ${dir}: run \`make package\` first`);
  const dated = await Promise.all(debs.map(async (name) => ({ file: path.join(dir, name), time: (await stat(path.join(dir, name))).mtimeMs })));
  return dated.sort((a, b) => b.time - a.time)[0].file;
}

/** Runs a program; resolves with its output and status instead of throwing on a failure. */
async function run(program, args, options = {}) {
  try {
    const { stdout, stderr } = await exec(program, args, { maxBuffer: 16 * 1024 * 1024, ...options });
    return { status: 0, stdout, stderr };
  } catch (error) {
    if (error.code === "ENOENT") throw new Error(`${program} is not installed: run scripts/bootstrap`);
    return { status: error.code, stdout: error.stdout ?? "", stderr: error.stderr ?? "" };
  }
}

async function installedStatus() {
  const { status, stdout } = await run("dpkg-query", ["-W", "-f=${Status}", packageName]);
  return status === 0 ? stdout.trim() : "not-installed";
}

/** Why this run cannot install with dpkg -i (and unpacks with dpkg -x instead), or null. */
async function whyNotInstall() {
  if (process.getuid() !== 0) return "dpkg -i needs root";
  if (!(await access("/var/lib/dpkg", constants.W_OK).then(() => true, () => false))) {
    return "this process cannot write the dpkg database";
  }
  const status = await installedStatus();
  // A package the machine already has belongs to its user: the test neither replaces nor removes it.
  if (!status.endsWith("not-installed")) return `${packageName} is already on this machine (${status})`;
  return null;
}

let deb;
let unpacked;
before(async () => {
  deb = await builtPackage();
  unpacked = await mkdtemp(path.join(os.tmpdir(), "halvora-package-"));
  await exec("dpkg-deb", ["-x", deb, unpacked]);
});
after(async () => {
  if (unpacked) await rm(unpacked, { recursive: true, force: true });
});

describe("the package's metadata", () => {
  test("the desktop entry passes desktop-file-validate, without a hint", async () => {
    const result = await run("desktop-file-validate", [path.join(unpacked, desktopEntry)]);
    assert.equal(result.status, 0, result.stdout + result.stderr);
    assert.equal(result.stdout.trim(), "");
  });

  test("the AppStream metadata passes appstreamcli validate --no-net and names no web address", async () => {
    const result = await run("appstreamcli", ["validate", "--no-net", path.join(unpacked, metainfo)]);
    assert.equal(result.status, 0, result.stdout + result.stderr);
    // The project owns no web site: an address there would send software centres to someone else's.
    assert.doesNotMatch(await readFile(path.join(unpacked, metainfo), "utf8"), /\b(https?|ftp):|www\./);
  });

  test("lintian finds no error or warning in the package", async () => {
    const result = await run("lintian", ["--fail-on", "error,warning", deb]);
    console.log(`lintian ${path.basename(deb)}:\n${result.stdout || "(nothing to report)\n"}`);
    assert.equal(result.status, 0, result.stdout + result.stderr);
  });

  test("the package, its AppStream release and its changelog name the same version", async () => {
    const { stdout: version } = await exec("dpkg-deb", ["-f", deb, "Version"]);
    const release = /<release version="([^"]+)"/.exec(await readFile(path.join(unpacked, metainfo), "utf8"));
    const { stdout: changelog } = await exec("gzip", ["-dc", path.join(unpacked, `usr/share/doc/${packageName}/changelog.gz`)]);
    assert.equal(release?.[1], version.trim());
    assert.match(changelog, new RegExp(`^${packageName} \\(${version.trim().replaceAll(".", "\\.")}\\) `));
  });
});

describe("installed, run and removed", { skip: await sharedNetwork() }, () => {
  let xvfb;
  let installedByTest = false;
  before(async () => {
    xvfb = await startXvfb();
  });
  // However the test ends, a package it installed does not stay.
  after(async () => {
    if (installedByTest && !(await installedStatus()).endsWith("not-installed")) {
      await run("dpkg", ["--purge", packageName]);
    }
    await xvfb?.stop();
  });

  /** What the window tells the desktop shell about itself, read from the X server. */
  async function windowIdentity(display) {
    const { stdout: tree } = await exec("xwininfo", ["-root", "-tree", "-display", display]);
    const id = /(0x[0-9a-f]+) "Halvora Local"/.exec(tree)?.[1];
    assert.ok(id, `no window titled Halvora Local:\n${tree}`);
    const { stdout } = await exec("xprop", ["-display", display, "-id", id, "WM_CLASS", "_GTK_APPLICATION_ID", "_NET_WM_ICON"]);
    return {
      wmClass: /^WM_CLASS\(STRING\) = "([^"]*)", "([^"]*)"/m.exec(stdout)?.slice(1),
      applicationId: /^_GTK_APPLICATION_ID\(UTF8_STRING\) = "([^"]*)"/m.exec(stdout)?.[1],
      hasIcon: /^_NET_WM_ICON\(CARDINAL\) = /m.test(stdout),
    };
  }

  /**
   * Runs `body` with the package installed (its root "/"), or unpacked where this run cannot
   * install; once done, the package is purged and none of its files and folders may be left.
   */
  async function withPackage(t, body) {
    const reason = await whyNotInstall();
    let root = "/";
    let owned = [];
    const existedBefore = new Set();
    if (reason) {
      t.diagnostic(`unpacked with dpkg -x instead of installed: ${reason}`);
      root = unpacked;
    } else {
      // Folders such as /usr/share/applications may be there already, and stay after removal.
      const { stdout: contents } = await exec("dpkg-deb", ["-c", deb]);
      for (const line of contents.split("\n").filter(Boolean)) {
        const file = line.split(/\s+/).pop().replace(/^\./, "").replace(/\/$/, "");
        if (file && existsSync(file)) existedBefore.add(file);
      }
      installedByTest = true;
      const install = await run("dpkg", ["-i", deb]);
      assert.equal(install.status, 0, install.stdout + install.stderr);
      owned = (await exec("dpkg", ["-L", packageName])).stdout.split("\n").filter((file) => file && file !== "/.");
    }

    try {
      await body(root);
    } finally {
      if (installedByTest) {
        const purge = await run("dpkg", ["--purge", packageName]);
        assert.equal(purge.status, 0, purge.stdout + purge.stderr);
      }
    }

    if (installedByTest) {
      assert.match(await installedStatus(), /not-installed$/);
      const left = owned.filter((file) => existsSync(file) && !existedBefore.has(file));
      assert.deepEqual(left, [], "files and folders of the package left after dpkg --purge");
    }
  }

  test("starts from the package until its page's start-up is done, grouped under its desktop entry", async (t) => {
    await withPackage(t, async (root) => {
      const entry = await readFile(path.join(root, desktopEntry), "utf8");
      const command = /^Exec=(\S+)/m.exec(entry)[1];
      const binary = path.join(root, "usr/bin", command);
      assert.ok(existsSync(binary), `${binary} is not there`);
      const app = await launchApp({ display: xvfb.display, binary });
      try {
        await app.waitForStartup(30000);
        const identity = await windowIdentity(xvfb.display);
        const startupClass = /^StartupWMClass=(.*)$/m.exec(entry)[1];
        assert.deepEqual(identity.wmClass, [startupClass, startupClass]);
        assert.equal(identity.applicationId, path.basename(desktopEntry, ".desktop"));
        assert.ok(identity.hasIcon, "the window has no icon");
      } finally {
        await app.stop();
      }
    });
  });

  // The README's way to a new computer with the installed program: the keyring suite's case, on a
  // real gnome-keyring-daemon in private homes and session buses (scripts/test-keyring), with the
  // package's halvora-local moving the key.
  test("carries the vault's key out of one home's login keyring into another home's, where the vault opens", async (t) => {
    await withPackage(t, async (root) => {
      const binary = path.join(root, "usr/bin", packageName);
      const result = await run(path.join(repoRoot, "scripts/test-keyring"), ["new_computer"], {
        env: { ...process.env, HALVORA_LOCAL: binary },
      });
      if (result.status === 77) return t.skip(`no keyring daemon here: ${result.stderr.trim()}`);
      assert.equal(result.status, 0, result.stdout + result.stderr);
      assert.match(result.stdout, /^ok {4}new_computer$/m);
    });
  });
});
