// The vault commands of the Windows build under Wine, through halvora-invoke.exe as a user's
// window would call them: a 12 MiB snapshot in and out, the file DPAPI sealed in LocalAppData,
// the sentence a damaged file gives, text outside ASCII on the command line, and a forget.
import assert from "node:assert/strict";
import { mkdir, readFile, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import { beforeEach, describe, test } from "node:test";

import { invokeWindows, runWindows, wineUnavailable, windowsLocalDataDir } from "./wine.mjs";

const vaultFile = () => path.join(windowsLocalDataDir(), "lioro-local-vault.v1.dpapi");
const header = Buffer.from("LIORO-DPAPI-1\0", "latin1");
const limit = 12 * 1024 * 1024;

// A snapshot in the form the vault stores it (compact, members by name), so what load_vault
// gives back must be these very bytes; padded in a member the contract never reads.
function storedSnapshot({ body = "hello", bytes } = {}) {
  const build = (pad) =>
    JSON.stringify({
      documents: [{ body, id: "d1", localOnly: true, sourceId: "local-chatgpt" }],
      people: [],
      schemaVersion: 1,
      sources: [
        {
          id: "local-chatgpt",
          kind: "chatgpt",
          privacy: { canDisconnectAndForget: true, localOnly: true, rawContentRetained: true, remotePromptEligible: false },
        },
      ],
      updatedAt: "2026-12-17T10:00:00.000Z",
      zpad: pad,
    });
  if (!bytes) return build("");
  return build("p".repeat(bytes - Buffer.byteLength(build(""))));
}

async function invoke(args, options) {
  const result = await invokeWindows(args, options);
  return { ...result, stdout: result.stdout.replace(/\n$/, ""), stderr: result.stderr.replace(/\n$/, "") };
}

describe("vault commands of halvora-invoke.exe under Wine", { skip: wineUnavailable }, () => {
  beforeEach(async () => {
    await rm(windowsLocalDataDir(), { recursive: true, force: true });
  });

  test("a snapshot of exactly 12 MiB round-trips through a DPAPI-sealed file behind the 14-byte header", async () => {
    const snapshot = storedSnapshot({ bytes: limit });
    assert.equal(Buffer.byteLength(snapshot), limit);
    const saved = await invoke(["save_vault", "-"], { stdin: `{"snapshot":${snapshot}}` });
    assert.deepEqual([saved.code, saved.stdout, saved.stderr], [0, "null", ""]);

    const file = await readFile(vaultFile());
    assert.deepEqual(file.subarray(0, 14), header);
    assert.ok(file.length > 14 + 1024, "the blob follows the header");
    assert.equal(file.indexOf("pppppppp"), -1, "the text is sealed, not stored");

    const loaded = await invoke(["load_vault"]);
    assert.equal(loaded.code, 0, loaded.stderr);
    assert.ok(loaded.stdout === snapshot, `load_vault gives back the stored bytes (${loaded.stdout.length} characters)`);

    const over = await invoke(["save_vault", "-"], { stdin: `{"snapshot":${storedSnapshot({ bytes: limit + 1 })}}` });
    assert.deepEqual([over.code, over.stderr], [1, "The local vault exceeded Lioro's 12 MB safety limit."]);
    assert.deepEqual(await readFile(vaultFile()), file, "a refused save leaves the vault as it was");
  });

  test("a flipped bit gives DPAPI's sentence with its error number, and the file stays", async () => {
    assert.equal((await invoke(["save_vault", JSON.stringify({ snapshot: JSON.parse(storedSnapshot()) })])).code, 0);
    const damaged = await readFile(vaultFile());
    damaged[damaged.length - 1] ^= 1;
    await writeFile(vaultFile(), damaged);

    const loaded = await invoke(["load_vault"]);
    assert.deepEqual([loaded.code, loaded.stdout, loaded.stderr], [1, "", "Windows DPAPI could not open the vault (error 13)."]);
    assert.deepEqual(await readFile(vaultFile()), damaged);

    await writeFile(vaultFile(), damaged.subarray(0, 13));
    assert.equal((await invoke(["load_vault"])).stderr, "Lioro found a vault with an unknown encryption envelope.");
  });

  test("Russian, Chinese and emoji text arrive whole from the command line and from standard input", async () => {
    const body = "Привет, Лиоро — 你好，今天怎么样？ 🌙";
    const snapshot = storedSnapshot({ body });
    assert.equal((await invoke(["save_vault", `{"snapshot":${snapshot}}`])).code, 0);
    assert.equal((await invoke(["load_vault"])).stdout, snapshot);
    assert.equal((await invoke(["save_vault", "-"], { stdin: `{"snapshot":${snapshot}}` })).code, 0);
    assert.equal((await invoke(["load_vault"])).stdout, snapshot);
  });

  // Two windows of the same user: each save holds the data folder (a named mutex on Windows), so
  // no save reported done is lost to another's half-written temporary file.
  test("saves from two processes at once all succeed, and the vault is the last whole one", async () => {
    const snapshots = Array.from({ length: 8 }, (_, i) => storedSnapshot({ body: `window ${i % 2} save ${i}`, bytes: 2 << 20 }));
    const results = await Promise.all(
      snapshots.map((snapshot) => invoke(["save_vault", "-"], { stdin: `{"snapshot":${snapshot}}` })),
    );
    assert.deepEqual(
      results.map((result) => [result.code, result.stderr]),
      snapshots.map(() => [0, ""]),
    );
    const loaded = await invoke(["load_vault"]);
    assert.equal(loaded.code, 0, loaded.stderr);
    assert.ok(snapshots.includes(loaded.stdout), "the vault holds one of the saved snapshots whole");
  });

  // LocalAppData follows the user's name, which need not fit the ANSI code page: the path must
  // go from the known folder to every file call in UTF-16.
  test("a user folder named in Cyrillic and Chinese holds the vault", async () => {
    const shellFolders = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    const user = "Дарья 李";
    const localAppData = path.join(process.env.HALVORA_WINE_PREFIX, "drive_c", "users", user, "AppData", "Local");
    // A real profile has its LocalAppData; the known folder is only given where it exists.
    await mkdir(localAppData, { recursive: true });
    const moved = await runWindows("reg", ["add", shellFolders, "/v", "Local AppData", "/t", "REG_EXPAND_SZ", "/d",
      `C:\\users\\${user}\\AppData\\Local`, "/f"]);
    assert.equal(moved.code, 0, moved.stderr);
    try {
      const snapshot = storedSnapshot({ body: "Дневник 日记" });
      const saved = await invoke(["save_vault", `{"snapshot":${snapshot}}`]);
      assert.equal(saved.code, 0, saved.stderr);
      const file = path.join(localAppData, "app.halvora.local", "lioro-local-vault.v1.dpapi");
      assert.deepEqual((await readFile(file)).subarray(0, 14), header);
      assert.equal((await invoke(["load_vault"])).stdout, snapshot);
      assert.deepEqual(await invoke(["forget_vault"]), { code: 0, stdout: "null", stderr: "" });
      await assert.rejects(readFile(file), { code: "ENOENT" });
    } finally {
      await runWindows("reg", ["delete", shellFolders, "/v", "Local AppData", "/f"]);
    }
  });

  test("forget_vault removes the file and load_vault then gives null; with nothing there both give null", async () => {
    assert.equal((await invoke(["save_vault", `{"snapshot":${storedSnapshot()}}`])).code, 0);
    assert.deepEqual(await invoke(["forget_vault"]), { code: 0, stdout: "null", stderr: "" });
    assert.deepEqual(await invoke(["load_vault"]), { code: 0, stdout: "null", stderr: "" });
    await rm(windowsLocalDataDir(), { recursive: true, force: true });
    assert.deepEqual(await invoke(["forget_vault"]), { code: 0, stdout: "null", stderr: "" });
    assert.deepEqual(await invoke(["load_vault"]), { code: 0, stdout: "null", stderr: "" });
  });
});
