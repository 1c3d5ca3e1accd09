// The bridge under fire in the real app: ten thousand malformed calls from the page (unknown and
// near-miss names, arguments of every JSON type and of none, strings of several MiB, nesting
// thousands deep, forged keys) must each settle, leave the app answering, and leave the vault it
// holds byte for byte as it was. The calls come from a run number, printed so that a failure can be
// replayed with HALVORA_BRIDGE_FIRE_RUN.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { randomInt } from "node:crypto";
import { mkdir, mkdtemp, readFile, readdir, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { invokeBinary, launchApp, startXvfb } from "../support/desktop.mjs";
import { installBridgeFire } from "../support/bridgeFire.mjs";
import { sharedNetwork } from "../support/networkNamespace.mjs";

const vaultName = "lioro-local-vault.v1.dpapi";
const callCount = 10_000;
const chunkSize = 250;
// A bound on a whole chunk, strings of several MiB included; a call still open then has hung.
const chunkTimeoutMs = 60_000;
const fireNumber = process.env.HALVORA_BRIDGE_FIRE_RUN ? Number(process.env.HALVORA_BRIDGE_FIRE_RUN) : randomInt(2 ** 31);

const known = {
  schemaVersion: 1,
  updatedAt: "2025-03-04T05:06:07.000Z",
  sources: [
    {
      id: "chatgpt-1",
      kind: "chatgpt",
      title: "Private ChatGPT",
      summary: "2 conversations",
      state: "connected",
      recordCount: 2,
      documentCount: 2,
      connectedAt: "2025-03-04T05:06:07.000Z",
      privacy: {
        localOnly: true,
        rawContentRetained: false,
        remotePromptEligible: false,
        canDisconnectAndForget: true,
        retentionSummary: "Kept on this device, sealed.",
      },
    },
  ],
  documents: [
    { id: "d1", sourceId: "chatgpt-1", sourceKind: "chatgpt", title: "Orchard picnic", preview: "Marmalade", body: "Marmalade at the orchard, Sunday.", tags: ["plans"], updatedAt: null, localOnly: true },
    { id: "d2", sourceId: "chatgpt-1", sourceKind: "chatgpt", title: "Grüße", preview: "Ünïcödé", body: "Grüße aus Köln — 東京 😀", tags: [], updatedAt: "2025-03-01T00:00:00.000Z", localOnly: true },
  ],
  people: [
    { id: "p1", displayName: "Ada", role: "friend", confidence: 0.8, userConfirmed: true, references: [{ sourceKind: "chatgpt", sourceId: "chatgpt-1", label: "Orchard picnic", evidenceCount: 1 }], workingRead: "Plans picnics." },
  ],
};

function run(program, args, { env, input }) {
  return new Promise((resolve, reject) => {
    const child = execFile(program, args, { env, maxBuffer: 16 * 1024 * 1024 }, (error, stdout, stderr) =>
      error ? reject(new Error(`${program} ${args.join(" ")}: ${stderr || error.message}`)) : resolve(stdout),
    );
    child.stdin.end(input);
  });
}

describe("the bridge under fire", { skip: await sharedNetwork() }, () => {
  let xvfb;
  let root;
  let app;
  let vaultFile;
  let folders;
  const listings = () => Promise.all(folders.map((folder) => readdir(folder).then((names) => names.sort())));

  before(async () => {
    xvfb = await startXvfb();
    root = await mkdtemp(path.join(os.tmpdir(), "halvora-fire-"));
    for (const dir of ["home", "data", "config", "cache"]) await mkdir(path.join(root, dir), { recursive: true });
    // The vault is sealed before the app starts, so the page starts on it and has no reason
    // of its own to write it.
    const env = {
      ...process.env,
      HOME: path.join(root, "home"),
      XDG_DATA_HOME: path.join(root, "data"),
      XDG_CONFIG_HOME: path.join(root, "config"),
    };
    await run(invokeBinary(), ["save_vault", "-"], { env, input: JSON.stringify({ snapshot: known }) });
    app = await launchApp({ display: xvfb.display, root });
    await app.waitForStartup();
    await app.watchPage();
    vaultFile = path.join(app.dataDir, vaultName);
    folders = [app.dataDir, app.configDir];
  });
  after(async () => {
    await app?.stop();
    await xvfb?.stop();
    if (root) await rm(root, { recursive: true, force: true });
  });

  test(`${callCount} malformed calls settle, the app keeps answering and the vault is untouched`, async (t) => {
    t.diagnostic(`run ${fireNumber}: replay with HALVORA_BRIDGE_FIRE_RUN=${fireNumber}`);
    const vaultBefore = await readFile(vaultFile);
    const outputBefore = app.output().length;
    const filesBefore = await listings();
    assert.deepEqual((await app.invoke("load_vault")).value, known);

    await app.driver.manage().setTimeouts({ script: chunkTimeoutMs + 30_000 });
    await app.driver.executeScript(`window.__samePage = true; (${installBridgeFire})(arguments[0], arguments[1]);`, fireNumber, known);

    const kinds = {};
    const failures = [];
    const pending = [];
    const tally = (report) => {
      for (const [kind, count] of Object.entries(report.kinds)) kinds[kind] = (kinds[kind] ?? 0) + count;
      failures.push(...report.failures);
      pending.push(...report.pending);
    };
    const started = Date.now();
    tally(await app.driver.executeAsyncScript(
      "window.__bridgeFire.runFixed(arguments[0]).then(arguments[arguments.length - 1])",
      chunkTimeoutMs,
    ));
    for (let first = 0; first < callCount && pending.length === 0; first += chunkSize) {
      tally(await app.driver.executeAsyncScript(
        "window.__bridgeFire.run(arguments[0], arguments[1], arguments[2]).then(arguments[arguments.length - 1])",
        first,
        Math.min(chunkSize, callCount - first),
        chunkTimeoutMs,
      ));
    }
    t.diagnostic(`${Object.values(kinds).reduce((a, b) => a + b, 0)} calls in ${Date.now() - started} ms: ${JSON.stringify(kinds)}`);

    const replay = `(run ${fireNumber})`;
    assert.deepEqual(pending, [], `calls that never settled ${replay}`);
    assert.deepEqual(failures, [], `calls answered wrongly ${replay}`);

    // The same page, still answering, on the same vault.
    assert.equal(await app.driver.executeScript("return window.__samePage"), true, "the page was reloaded");
    const status = await app.invoke("platform_status");
    assert.equal(status.ok, true, JSON.stringify(status));
    assert.deepEqual((await app.invoke("load_vault")).value, known);
    assert.ok((await readFile(vaultFile)).equals(vaultBefore), `the vault file changed ${replay}`);
    assert.deepEqual(await listings(), filesBefore);
    assert.deepEqual(await app.sealedSnapshot(), known);

    assert.deepEqual(await app.watched(), []);
    // While under fire the app said nothing but that it refused the forged calls.
    const said = app.output().slice(outputBefore).split("\n");
    assert.deepEqual(said.filter((line) => line !== "" && !line.includes("refused a bridge call")), []);
  });
});
