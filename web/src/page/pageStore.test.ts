import { afterEach, describe, expect, it } from "vitest";
import { CLIENT_TEXTS, createBackendClient, type HalvoraBridge } from "../core/client";
import { texts as chatTexts } from "../features/chat/chat";
import { exportTexts } from "../features/sources/importers/conversationExport";
import { photoTexts } from "../features/sources/importers/photoRhythm";
import { platformTexts } from "../core/platformTexts";
import { createEmptySnapshot, type VaultSnapshot } from "../core/snapshot";
import { doc, person, readyStatus as readyStatusOf, receipt, snapshotOf } from "../testing/records";
import { sourcesTexts } from "../features/sources/sourcesSlice";
import { kernelTexts, type PageStore } from "../store/kernel";
import { createPageStore } from "./pageStore";
import { packageZip } from "../testing/discordPackages";

const pageTexts = { ...kernelTexts, ...sourcesTexts };

const NOW = new Date("2026-02-03T04:05:06.007Z");
const readyStatus = readyStatusOf();

type Answer = (args: Record<string, unknown>) => unknown;

// The real client over a stand-in bridge: each command answers through a handler the test
// may swap, and may hold its answer back until the test lets it go.
function nativeHarness(handlers: Record<string, Answer>) {
  const calls: Array<[string, Record<string, unknown>]> = [];
  let disk: VaultSnapshot | null = null;
  const bridge: HalvoraBridge = {
    async invoke(command, args = {}) {
      calls.push([command, args]);
      const handler = handlers[command];
      if (!handler) throw `Command ${command} not found`;
      const answer = await handler(args);
      if (command === "save_vault") disk = args.snapshot as VaultSnapshot;
      return answer;
    },
  };
  const client = createBackendClient({ __HALVORA_BRIDGE__: bridge }, { now: () => NOW });
  const store = createPageStore(client, { now: () => NOW, root: document.documentElement });
  return { store, calls, handlers, disk: () => disk };
}

function held<T = unknown>() {
  let release!: (value: T) => void;
  let refuse!: (reason: unknown) => void;
  const promise = new Promise<T>((resolve, reject) => {
    release = resolve;
    refuse = reject;
  });
  return { promise, release, refuse };
}

const exportFile = (messages: string[]) =>
  new File(
    [
      JSON.stringify([
        {
          id: "c",
          title: "T",
          mapping: Object.fromEntries(
            messages.map((text, i) => [`n${i}`, { message: { id: `m${i}`, author: { role: "user" }, content: { parts: [text] } } }]),
          ),
        },
      ]),
    ],
    "conversations.json",
    { type: "application/json" },
  );
const photo = (name: string) => new File(["x"], name, { type: "image/jpeg", lastModified: Date.UTC(2025, 5, 1) });

const stored = snapshotOf({
  sources: [receipt("local-chatgpt", "chatgpt"), receipt("local-photos", "photos")],
  documents: [doc("c1", "local-chatgpt"), doc("p1", "local-photos", { sourceKind: "photos" })],
  people: [person("maya", [["chatgpt", "local-chatgpt"]])],
});

afterEach(() => document.documentElement.removeAttribute("data-startup"));

describe("start-up", () => {
  it("begins loading, with the greeting, and marks the page when done", async () => {
    const { store } = nativeHarness({ platform_status: () => readyStatus, load_vault: () => null });
    expect(store.getState()).toMatchObject({ loading: true, view: "lioro", sampleView: true, notice: null });
    expect(store.getState().turns).toEqual([{ id: 1, role: "lioro", text: platformTexts("preview").greeting }]);
    await store.actions.start();
    expect(store.getState()).toMatchObject({ loading: false, status: readyStatus, sampleView: true, vaultLocked: false });
    expect(store.getState().turns).toEqual([{ id: 1, role: "lioro", text: platformTexts("linux").greeting }]);
    expect(store.storedSnapshot()).toEqual(createEmptySnapshot(NOW));
    expect(document.documentElement.dataset.startup).toBe("done");
  });

  it.each([
    ["sources without people", snapshotOf({ sources: [receipt("s", "photos")] }), false],
    ["people without sources", snapshotOf({ people: [person("p", [], true)] }), false],
    ["neither", snapshotOf({ documents: [doc("d", "s")] }), true],
  ])("a stored vault with %s sets the sample view to %s", async (_name, snapshot, sampleView) => {
    const { store } = nativeHarness({ platform_status: () => readyStatus, load_vault: () => snapshot });
    await store.actions.start();
    expect(store.getState()).toMatchObject({ sampleView });
    expect(store.storedSnapshot()).toBe(snapshot);
  });

  it("runs once even when asked twice", async () => {
    const { store, calls } = nativeHarness({ platform_status: () => readyStatus, load_vault: () => null });
    await Promise.all([store.actions.start(), store.actions.start()]);
    expect(calls.map(([c]) => c)).toEqual(["platform_status", "load_vault"]);
  });

  it("a failed status keeps nothing of the loaded vault and protects it", async () => {
    const { store } = nativeHarness({
      platform_status: () => Promise.reject("Lioro could not check the local runtime."),
      load_vault: () => stored,
    });
    await store.actions.start();
    const state = store.getState();
    expect(state).toMatchObject({ loading: false, status: null, sampleView: true, vaultLocked: true });
    expect(state.notice).toMatchObject({ tone: "error", text: "Lioro could not check the local runtime." });
    expect(store.storedSnapshot().sources).toEqual([]);
    await store.actions.send("hello");
    expect(store.getState().turns.at(-1)?.text).toBe(chatTexts.noModelReply);
  });

  it("a failed status over an empty vault leaves changes allowed", async () => {
    const { store } = nativeHarness({ platform_status: () => Promise.reject("no status"), load_vault: () => null });
    await store.actions.start();
    await Promise.resolve();
    expect(store.getState().vaultLocked).toBe(false);
  });
});

describe("a stored vault that could not be loaded", () => {
  async function lockedStore() {
    const harness = nativeHarness({
      platform_status: () => readyStatus,
      load_vault: () => ({ schemaVersion: 1, updatedAt: "x", sources: "broken", documents: [], people: [] }),
      save_vault: () => null,
      forget_vault: () => null,
    });
    await harness.store.actions.start();
    return harness;
  }

  it("is reported and never overwritten by an import or a forget", async () => {
    const { store, calls } = await lockedStore();
    expect(store.getState().notice).toMatchObject({ tone: "error", text: CLIENT_TEXTS.vaultMismatch });
    await store.actions.importConversationExport([exportFile(["hi"])]);
    expect(store.getState().notice?.text).toBe(pageTexts.vaultLocked);
    await store.actions.importPhotoSelection([photo("a.jpg")]);
    store.actions.askToForgetSource("local-chatgpt");
    await store.actions.confirmForgetSource();
    expect(store.getState().notice).toMatchObject({ tone: "error", text: pageTexts.vaultLocked });
    expect(calls.some(([c]) => c === "save_vault")).toBe(false);
    expect(store.getState().sampleView).toBe(true);
  });

  it("can still be forgotten on purpose, which allows changes again", async () => {
    const { store, calls } = await lockedStore();
    store.actions.openForgetAll();
    await store.actions.confirmForgetAll();
    expect(store.getState()).toMatchObject({ vaultLocked: false, forgetAllOpen: false, sampleView: false });
    await store.actions.importPhotoSelection([photo("a.jpg")]);
    expect(calls.filter(([c]) => c === "save_vault")).toHaveLength(1);
  });
});

async function startedWith(snapshot: VaultSnapshot, handlers: Record<string, Answer> = {}) {
  const harness = nativeHarness({
    platform_status: () => readyStatus,
    load_vault: () => snapshot,
    save_vault: () => null,
    forget_vault: () => null,
    ...handlers,
  });
  await harness.store.actions.start();
  return harness;
}

describe("forgetting", () => {
  it("one source: the dialog stays open while its save runs, then closes", async () => {
    const save = held();
    const { store, disk } = await startedWith(stored, { save_vault: () => save.promise });
    store.actions.askToForgetSource("local-chatgpt");
    const done = store.actions.confirmForgetSource();
    await Promise.resolve();
    store.actions.cancelForgetSource();
    expect(store.getState()).toMatchObject({ sourceAwaitingForget: "local-chatgpt", forgettingSource: true });
    save.release(null);
    await done;
    const state = store.getState();
    expect(state).toMatchObject({ sourceAwaitingForget: null, forgettingSource: false });
    expect(state.notice).toMatchObject({ tone: "safe", text: pageTexts.sourceForgotten });
    expect(store.storedSnapshot().sources.map((s) => s.id)).toEqual(["local-photos"]);
    expect(store.storedSnapshot().people).toEqual([]);
    expect(disk()).toBe(store.storedSnapshot());
  });

  it("one source: a refused save keeps the snapshot and still closes the dialog", async () => {
    const { store } = await startedWith(stored, { save_vault: () => Promise.reject("Lioro could not seal the vault.") });
    store.actions.askToForgetSource("local-chatgpt");
    await store.actions.confirmForgetSource();
    expect(store.getState()).toMatchObject({ sourceAwaitingForget: null });
    expect(store.storedSnapshot()).toBe(stored);
    expect(store.getState().notice).toMatchObject({ tone: "error", text: "Lioro could not seal the vault." });
  });

  it.each([
    ["succeeds", () => null, { tone: "safe", text: platformTexts("linux").vaultForgotten }, true],
    [
      "succeeds, its key left in the locked login keyring",
      () => ({ keyAwaitsUnlock: true }),
      { tone: "safe", text: `${platformTexts("linux").vaultForgotten} ${kernelTexts.keyAwaitsUnlock}` },
      true,
    ],
    ["fails", () => Promise.reject("Lioro could not remove the vault."), { tone: "error", text: "Lioro could not remove the vault." }, false],
  ])("everything %s: notice, snapshot and dialog", async (_name, answer, notice, emptied) => {
    const { store } = await startedWith(stored, { forget_vault: answer });
    store.actions.openForgetAll();
    await store.actions.confirmForgetAll();
    const state = store.getState();
    expect(state.notice).toMatchObject(notice);
    expect(state.forgetAllOpen).toBe(false);
    expect(store.storedSnapshot()).toEqual(emptied ? createEmptySnapshot(NOW) : stored);
    expect(state.sampleView).toBe(false);
  });
});

describe("overlapping changes", () => {
  it("a forget confirmed while an import saves is applied on top of the import", async () => {
    const saves: Array<ReturnType<typeof held>> = [];
    const { store, disk } = await startedWith(stored, {
      save_vault: () => {
        const save = held();
        saves.push(save);
        return save.promise;
      },
    });
    const importing = store.actions.importPhotoSelection([photo("a.jpg")]);
    await new Promise((r) => setTimeout(r, 0));
    store.actions.askToForgetSource("local-chatgpt");
    const forgetting = store.actions.confirmForgetSource();
    await new Promise((r) => setTimeout(r, 0));
    expect(saves).toHaveLength(1);
    saves[0].release(null);
    await importing;
    await new Promise((r) => setTimeout(r, 0));
    saves[1].release(null);
    await forgetting;
    const final = store.storedSnapshot();
    expect(final.sources.map((s) => s.id)).toEqual(["local-photos"]);
    expect(final.documents.map((d) => d.id)).toEqual(["photos-2025-06"]);
    expect(disk()).toBe(final);
  });
});

describe("forget everything while an import is under way", () => {
  it("drops the import that began before the forget: no vault is saved afterwards", async () => {
    const { store, calls } = await startedWith(stored);
    // Reading the file is held back until the forget has gone through.
    const reading = held<string>();
    const words = exportFile(["my words"]);
    const slowFile = Object.assign(exportFile(["my words"]), {
      arrayBuffer: () => reading.promise.then(() => words.arrayBuffer()),
      stream: undefined,
    });
    const importing = store.actions.importConversationExport([slowFile as unknown as File]);
    store.actions.openForgetAll();
    await store.actions.confirmForgetAll();
    reading.release("");
    await importing;
    expect(calls.filter(([c]) => c === "save_vault")).toEqual([]);
    expect(store.storedSnapshot()).toEqual(createEmptySnapshot(NOW));
    expect(store.getState().notice).toMatchObject({ tone: "safe", text: platformTexts("linux").vaultForgotten });
  });

  it("lets a change that begins after the forget be saved", async () => {
    const { store, disk } = await startedWith(stored);
    store.actions.openForgetAll();
    await store.actions.confirmForgetAll();
    await store.actions.importPhotoSelection([photo("a.jpg")]);
    expect(disk()?.sources.map((s) => s.id)).toEqual(["local-photos"]);
  });
});

describe("the stored vault and its view", () => {
  it("saves back members it never reads, while the screens see typed fields", async () => {
    const odd = {
      ...stored,
      sources: [{ ...stored.sources[0], summary: { text: "odd" }, extra: [1, 2] }],
      documents: [doc("c1", "local-chatgpt", { title: 7 as unknown as string })],
      people: [null, { id: 3, displayName: ["x"], kept: true }],
      futureMember: { kept: "as stored" },
    } as unknown as VaultSnapshot;
    const { store, disk, calls } = await startedWith(odd, { run_local_prompt: () => "ok" });
    const { vault } = store.getState();
    expect(vault.sources[0].summary).toBe("");
    expect(vault.people).toEqual([expect.objectContaining({ id: "#1", displayName: "", references: [] })]);
    await store.actions.send("hi");
    expect(calls.find(([c]) => c === "run_local_prompt")?.[1].context).toBe(": Preview c1");
    await store.actions.importPhotoSelection([photo("a.jpg")]);
    const saved = disk() as unknown as Record<string, unknown>;
    expect(saved.futureMember).toEqual({ kept: "as stored" });
    expect(saved.people).toEqual(odd.people);
    expect((saved.sources as unknown[])[0]).toEqual(odd.sources[0]);
  });
});

describe("imports through the page", () => {
  let store: PageStore;

  it("an export comes home with its notice and ends the sample view", async () => {
    ({ store } = await startedWith(snapshotOf()));
    const seen: string[] = [];
    store.subscribe(() => {
      const { notice, importProgress } = store.getState();
      if (notice) seen.push(`${notice.tone}:${notice.text}`);
      if (importProgress) seen.push(`progress:${importProgress.fraction}`);
    });
    await store.actions.importConversationExport([exportFile(["one", "two"])]);
    const state = store.getState();
    expect(seen).toContain(`warm:${exportTexts.reading}`);
    expect(seen).toContain("progress:1");
    expect(state.notice).toMatchObject({ tone: "safe", text: "2 user-authored messages came home. Nothing was uploaded." });
    expect(state).toMatchObject({ sampleView: false, importProgress: null });
    expect(state.vault.documents.map((d) => d.body)).toEqual(["one", "two"]);
  });

  it("a Discord package comes home beside the export, and is forgotten alone", async () => {
    ({ store } = await startedWith(snapshotOf()));
    await store.actions.importConversationExport([exportFile(["one"])]);
    const progress: string[] = [];
    store.subscribe(() => {
      const { importProgress } = store.getState();
      if (importProgress) progress.push(`${importProgress.kind}:${importProgress.fraction}`);
    });
    const channel = { id: "100000000000000001", type: "DM", messages: [{ timestamp: "2024-01-01 00:00:00", contents: "hello there" }] };
    await store.actions.importDiscordPackage([packageZip("title-2025", [channel])]);
    expect(progress).toContain("discord:1");
    expect(store.getState().notice).toMatchObject({ tone: "safe", text: "1 messages you sent came home. Nothing was uploaded." });
    expect(store.getState().vault.sources.map((s) => s.kind)).toEqual(["chatgpt", "discord"]);
    store.actions.askToForgetSource("local-discord");
    await store.actions.confirmForgetSource();
    expect(store.getState().vault.documents.map((d) => d.body)).toEqual(["one"]);
  });

  it.each([
    ["not JSON", new File(["{oops"], "c.json")],
    ["not a list", new File(["{}"], "c.json")],
  ])("an export that is %s changes nothing", async (_name, file) => {
    ({ store } = await startedWith(stored));
    await store.actions.importConversationExport([file]);
    expect(store.getState()).toMatchObject({ sampleView: false, importProgress: null });
    expect(store.storedSnapshot()).toBe(stored);
    expect(store.getState().notice?.tone).toBe("error");
  });

  it("a save the back end refuses keeps the snapshot but ends the sample view", async () => {
    ({ store } = await startedWith(snapshotOf(), {
      save_vault: () => Promise.reject("Lioro stopped a local document that was too large."),
    }));
    await store.actions.importConversationExport([exportFile(["é".repeat(4000)])]);
    expect(store.getState()).toMatchObject({ sampleView: false });
    expect(store.storedSnapshot()).toEqual(snapshotOf());
    expect(store.getState().notice).toMatchObject({ tone: "error", text: "Lioro stopped a local document that was too large." });
  });

  it("a photo selection without images changes nothing", async () => {
    ({ store } = await startedWith(snapshotOf()));
    await store.actions.importPhotoSelection([new File(["x"], "a.txt", { type: "text/plain" })]);
    expect(store.getState()).toMatchObject({ sampleView: true, notice: { tone: "error", text: photoTexts.noImages } });
  });
});

describe("chat", () => {
  it("sends the trimmed text with the digest and shows the reply", async () => {
    const reply = held<string>();
    const documents = Array.from({ length: 20 }, (_, i) => doc(`d${i}`, "s"));
    const { store, calls } = await startedWith(snapshotOf({ documents }), { run_local_prompt: () => reply.promise });
    store.actions.setChatInput("  hello  ");
    const sending = store.actions.send();
    expect(store.getState()).toMatchObject({ sending: true, chatInput: "" });
    store.actions.setChatInput("typed meanwhile");
    await store.actions.send();
    expect(store.getState().chatInput).toBe("typed meanwhile");
    reply.release("line one\nline two");
    await sending;
    const [, args] = calls.find(([c]) => c === "run_local_prompt")!;
    expect(args.prompt).toBe("hello");
    expect((args.context as string).split("\n")).toHaveLength(12);
    expect((args.context as string).split("\n")[0]).toBe("Title d0: Preview d0");
    expect(store.getState().sending).toBe(false);
    expect(store.getState().turns.slice(1).map((t) => [t.role, t.text])).toEqual([
      ["user", "hello"],
      ["lioro", "line one\nline two"],
    ]);
  });

  it("a failed prompt becomes Lioro's turn; blanks send nothing; a suggestion empties the composer", async () => {
    const { store } = await startedWith(snapshotOf(), {
      run_local_prompt: () => Promise.reject("Lioro could not reach the local model."),
    });
    store.actions.setChatInput("   ");
    await store.actions.send();
    expect(store.getState()).toMatchObject({ chatInput: "   " });
    expect(store.getState().turns).toHaveLength(1);
    store.actions.setChatInput("draft");
    await store.actions.send("Help me plan a thoughtful check-in.");
    expect(store.getState().chatInput).toBe("");
    expect(store.getState().turns.at(-1)).toMatchObject({ role: "lioro", text: "Lioro could not reach the local model." });
    expect(store.getState().notice).toBeNull();
  });

  it("asks for the status again before answering when no model was ready", async () => {
    let status = { ...readyStatus, modelConfigured: false };
    const { store, calls } = await startedWith(snapshotOf(), {
      platform_status: () => status,
      run_local_prompt: () => "found you",
    });
    await store.actions.send("first");
    expect(store.getState().turns.at(-1)?.text).toBe(chatTexts.noModelReply);
    // The user starts the model service; the next message finds it.
    status = readyStatus;
    await store.actions.send("second");
    expect(store.getState()).toMatchObject({ status: readyStatus, sending: false });
    expect(store.getState().turns.at(-1)?.text).toBe("found you");
    // Once a model is ready the status is not asked again.
    await store.actions.send("third");
    await store.actions.refreshStatus();
    expect(calls.filter(([c]) => c === "platform_status")).toHaveLength(3);
  });

  it("a regained focus shows a model started since, and a failed look keeps the last status", async () => {
    const notReady = { ...readyStatus, modelConfigured: false };
    let answer: () => unknown = () => notReady;
    const { store } = await startedWith(snapshotOf(), { platform_status: () => answer() });
    answer = () => Promise.reject("Lioro could not check the local runtime.");
    await store.actions.refreshStatus();
    expect(store.getState()).toMatchObject({ status: notReady, notice: null });
    answer = () => readyStatus;
    await store.actions.refreshStatus();
    expect(store.getState().status).toEqual(readyStatus);
  });

  it("without a ready model answers by itself and sends nothing", async () => {
    const { store, calls } = await startedWith(snapshotOf(), {
      platform_status: () => ({ ...readyStatus, modelConfigured: false }),
    });
    await store.actions.send("hi");
    expect(store.getState().turns.at(-1)?.text).toBe(chatTexts.noModelReply);
    expect(calls.some(([c]) => c === "run_local_prompt")).toBe(false);
  });
});

describe("notices and navigation", () => {
  it("a new notice replaces the old at once with a new id; the gated notice is warm", async () => {
    const { store } = await startedWith(snapshotOf());
    const states: unknown[] = [];
    store.subscribe(() => states.push(store.getState()));
    store.actions.showNotice("error", "same");
    const first = store.getState().notice!;
    store.actions.showNotice("error", "same");
    expect(store.getState().notice!.id).toBeGreaterThan(first.id);
    store.actions.showGatedNotice("Discord");
    expect(store.getState().notice).toMatchObject({
      tone: "warm",
      text: "Discord is scaffolded but stays gated until the Linux-specific reader passes privacy tests on your PC.",
    });
    store.actions.dismissNotice();
    expect(store.getState().notice).toBeNull();
    expect(new Set(states).size).toBe(states.length);
  });
});

// The status decides the words: Windows keeps the product's own, a native build elsewhere
// speaks of itself, and a page without a native status keeps the preview's.
describe("the platform's words", () => {
  it.each([
    {
      platform: "windows",
      status: () => readyStatusOf({ os: "windows", windows: true }),
      greeting: "Hi, love. This is your Windows sanctuary. I’ll use only sources you invite, and every local-model reply stays on this PC.",
      forgotten: "The encrypted Windows vault was removed.",
      reader: "Windows-specific",
      vault: "Windows vault",
    },
    {
      platform: "linux",
      status: () => readyStatus,
      greeting: "Hi, love. This is your desktop sanctuary. I’ll use only sources you invite, and every local-model reply stays on this PC.",
      forgotten: "The encrypted local vault was removed.",
      reader: "Linux-specific",
      vault: "local vault",
    },
    {
      platform: "preview (no status)",
      status: () => Promise.reject("no status"),
      greeting: "Hi, love. This is your Windows sanctuary. I’ll use only sources you invite, and every local-model reply stays on this PC.",
      forgotten: "The encrypted Windows vault was removed.",
      reader: "Windows-specific",
      vault: "Windows vault",
    },
  ])("$platform: greeting, gated notice, export receipt and forget notice", async (words) => {
    const { status, greeting, forgotten, reader, vault } = words;
    const { store } = nativeHarness({
      platform_status: status,
      load_vault: () => null,
      save_vault: () => null,
      forget_vault: () => null,
    });
    await store.actions.start();
    expect(store.getState().turns[0].text).toBe(greeting);
    store.actions.showGatedNotice("Discord");
    expect(store.getState().notice?.text).toBe(
      `Discord is scaffolded but stays gated until the ${reader} reader passes privacy tests on your PC.`,
    );
    // A failed start-up refuses changes only while a stored vault is at stake; this one is empty.
    await Promise.resolve();
    await store.actions.importConversationExport([exportFile(["hi"])]);
    expect(store.storedSnapshot().sources[0].privacy.retentionSummary).toBe(
      `Only bounded user-authored text is retained in the ${vault}. The original export is never copied. For people you add, only the name you give and monthly counts of your messages that mention them are kept.`,
    );
    await store.actions.confirmForgetAll();
    expect(store.getState().notice).toMatchObject({ tone: "safe", text: forgotten });
  });
});
