import { describe, expect, it } from "vitest";
import { CLIENT_TEXTS, createBackendClient, errorText, type BridgeHost, type HalvoraBridge } from "./client";
import { previewStatus, type PlatformStatus } from "./platformStatus";
import { createEmptySnapshot } from "./snapshot";
import { doc, readyStatus, receipt, snapshotOf } from "../testing/records";

const NOW = new Date("2026-05-06T07:08:09.010Z");
const options = { now: () => NOW };

// A stand-in for the shell's bridge: answers by command, records every call.
function fakeBridge(answers: Record<string, (args: Record<string, unknown>) => unknown>) {
  const calls: Array<[string, Record<string, unknown> | undefined]> = [];
  const bridge: HalvoraBridge = {
    invoke(command, args) {
      calls.push([command, args]);
      const answer = answers[command];
      if (!answer) return Promise.reject(`Command ${command} not found`);
      try {
        return Promise.resolve(answer(args ?? {}));
      } catch (failure) {
        return Promise.reject(failure);
      }
    },
  };
  return { bridge, calls };
}

describe("native mode", () => {
  it("sends each command with its arguments and gives its answer", async () => {
    const stored = snapshotOf({ sources: [receipt("s", "chatgpt")], documents: [doc("d", "s")] });
    const status = { ...previewStatus(), os: "linux", sidecarFound: true };
    const { bridge, calls } = fakeBridge({
      platform_status: () => status,
      load_vault: () => stored,
      save_vault: () => null,
      forget_vault: () => null,
      run_local_prompt: ({ prompt }) => `echo ${prompt}`,
    });
    const client = createBackendClient({ __HALVORA_BRIDGE__: bridge }, options);
    expect(await client.getPlatformStatus()).toEqual(status);
    expect(await client.loadVault()).toEqual(stored);
    await client.saveVault(stored);
    await client.forgetVault();
    expect(await client.runLocalPrompt("hi", "ctx")).toBe("echo hi");
    expect(calls).toEqual([
      ["platform_status", {}],
      ["load_vault", {}],
      ["save_vault", { snapshot: stored }],
      ["forget_vault", {}],
      ["run_local_prompt", { prompt: "hi", context: "ctx" }],
    ]);
  });

  it.each<[string, unknown, unknown]>([
    ["no vault file yet gives an empty snapshot", null, createEmptySnapshot(NOW)],
    ["a stored vault outside the contract", { schemaVersion: 2 }, new Error(CLIENT_TEXTS.vaultMismatch)],
  ])("load: %s", async (_name, answer, expected) => {
    const client = createBackendClient({ __HALVORA_BRIDGE__: fakeBridge({ load_vault: () => answer }).bridge }, options);
    if (expected instanceof Error) await expect(client.loadVault()).rejects.toThrow(expected.message);
    else expect(await client.loadVault()).toEqual(expected);
  });

  it("reads the platform status member by member, as the snapshot is restored", async () => {
    const answers: Array<[unknown, Partial<PlatformStatus>]> = [
      [{ ...readyStatus(), extra: { nested: true } }, readyStatus()],
      [
        { os: 7, windows: "yes", sidecarFound: 1, modelConfigured: true, modelName: 3 },
        { os: "", windows: false, sidecarFound: false, modelName: null },
      ],
      [null, { os: "", persistenceAvailable: false, runtimeProvider: "", modelName: null }],
      [["linux"], { os: "", modelConfigured: false }],
    ];
    for (const [answer, expected] of answers) {
      const { bridge } = fakeBridge({ platform_status: () => answer });
      const client = createBackendClient({ __HALVORA_BRIDGE__: bridge }, options);
      const status = await client.getPlatformStatus();
      expect(status).toMatchObject(expected);
      expect(Object.keys(status).sort()).toEqual(Object.keys(previewStatus()).sort());
    }
  });

  it("never sends an invalid snapshot", async () => {
    const { bridge, calls } = fakeBridge({ save_vault: () => null });
    const client = createBackendClient({ __HALVORA_BRIDGE__: bridge }, options);
    const invalid = snapshotOf({ documents: [doc("d", "s", { body: "x".repeat(4001) })] });
    await expect(client.saveVault(invalid)).rejects.toThrow(CLIENT_TEXTS.invalidUpdate);
    expect(calls).toEqual([]);
  });

  it("passes the back end's sentence on unchanged, as a plain string", async () => {
    const sentence = "Lioro could not remove the encrypted vault.";
    const client = createBackendClient(
      { __HALVORA_BRIDGE__: fakeBridge({ forget_vault: () => { throw sentence; } }).bridge },
      options,
    );
    const failure = await client.forgetVault().then(() => null, (e: unknown) => e);
    expect(failure).toBe(sentence);
  });

  it("decides the mode at every call", async () => {
    const host: BridgeHost = {};
    const client = createBackendClient(host, options);
    expect((await client.getPlatformStatus()).os).toBe("browser-preview");
    host.__HALVORA_BRIDGE__ = fakeBridge({ platform_status: () => ({ ...previewStatus(), os: "linux" }) }).bridge;
    expect((await client.getPlatformStatus()).os).toBe("linux");
  });
});

describe("browser preview", () => {
  it("answers by itself and keeps one in-memory vault per page", async () => {
    const page = {};
    const client = createBackendClient(page, options);
    expect(await client.getPlatformStatus()).toEqual(previewStatus());
    expect(await client.loadVault()).toEqual(createEmptySnapshot(NOW));
    const saved = snapshotOf({ sources: [receipt("s", "photos")] });
    await client.saveVault(saved);
    expect(await createBackendClient(page, options).loadVault()).toBe(saved);
    // A reloaded page is a new window with a fresh, empty store.
    expect(await createBackendClient({}, options).loadVault()).toEqual(createEmptySnapshot(NOW));
    await client.forgetVault();
    expect(await client.loadVault()).toEqual(createEmptySnapshot(NOW));
    await expect(client.runLocalPrompt("hi", "")).rejects.toThrow(CLIENT_TEXTS.previewNoModel);
  });
});

describe("errorText", () => {
  it.each<[unknown, string]>([
    [new Error("Lioro could not read the encrypted vault."), "Lioro could not read the encrypted vault."],
    [new SyntaxError("Unexpected end of JSON input"), "Unexpected end of JSON input"],
    ["a plain sentence", "a plain sentence"],
    [{ message: "looks like an error" }, CLIENT_TEXTS.snag],
    [42, CLIENT_TEXTS.snag],
    [undefined, CLIENT_TEXTS.snag],
  ])("%o gives %j", (failure, expected) => {
    expect(errorText(failure)).toBe(expected);
  });
});
