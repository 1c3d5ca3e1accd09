import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { PlatformStatus } from "../../core/platformStatus";
import { readyStatus } from "../../testing/records";
import { PageStoreContext } from "../../store/pageContext";
import { startedStore } from "../../testing/startedStore";
import { ModelsScreen } from "./ModelsScreen";

afterEach(cleanup);

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../..");

async function renderWith(status: PlatformStatus | null) {
  const store = await startedStore({ status });
  const { container } = render(
    <PageStoreContext.Provider value={store}>
      <ModelsScreen />
    </PageStoreContext.Provider>,
  );
  const text = (css: string) => Array.from(container.querySelectorAll(css), (el) => el.textContent);
  return {
    card: text(".runtime-card strong, .runtime-card span span"),
    dotReady: container.querySelector(".runtime-dot")?.classList.contains("ready"),
    lanes: text(".lane-state"),
    // Which lanes offer something to press: only the one in use keeps the look of a control.
    controls: Array.from(container.querySelectorAll(".model-card"), (card) => card.querySelector("button") !== null),
    lifts: Array.from(container.querySelectorAll(".model-card"), (card) => card.classList.contains("in-use")),
    guide: container.querySelector(".model-guide")?.textContent ?? "",
    checklist: text(".pc-checklist .eyebrow, .pc-checklist li"),
  };
}

const idle = ["Available lane", "Available lane", "Available lane"];

describe("the Models screen reads the platform status", () => {
  it.each([
    {
      name: "no status at all",
      status: null,
      card: ["Runtime not installed", "No approved local model yet"],
      ready: false,
      lanes: idle,
      item: "Install or select an approved model.",
    },
    {
      name: "the everyday lane through Ollama",
      status: readyStatus({}),
      card: ["Local Lioro ready", "local-lioro-desktop:latest"],
      ready: true,
      lanes: ["Active", "Available lane", "Available lane"],
      item: "Ready through Ollama localhost.",
    },
    {
      name: "another approved model through a bundled runtime",
      status: readyStatus({ runtimeProvider: "bundled_llama_cpp", modelName: "gemma3:4b" }),
      card: ["Local Lioro ready", "gemma3:4b"],
      ready: true,
      lanes: idle,
      item: "Ready through bundled llama.cpp.",
    },
    {
      name: "a named model without its runtime",
      status: readyStatus({ sidecarFound: false, modelName: "local-lioro-mobile:latest" }),
      card: ["Runtime not installed", "local-lioro-mobile:latest"],
      ready: false,
      lanes: ["Available lane", "Available lane", "Active"],
      item: "Install or select an approved model.",
    },
  ])("$name", async ({ status, card, ready, lanes, item }) => {
    const shown = await renderWith(status);
    expect(shown.card).toEqual(card);
    expect(shown.dotReady).toBe(ready);
    expect(shown.lanes).toEqual(lanes);
    const inUse = lanes.map((lane) => lane === "Active");
    expect(shown.controls).toEqual(inUse);
    expect(shown.lifts).toEqual(inUse);
    expect(shown.checklist[3]).toBe(`3Local model${item}`);
    for (const button of screen.queryAllByRole("button")) expect((button as HTMLButtonElement).disabled).toBe(true);
  });
});

describe("the Models screen tells a user how to bring a model", () => {
  it("names every approved model in the back end's order, the smallest one's pull line and the override", async () => {
    const { guide } = await renderWith(null);
    const header = readFileSync(path.resolve(repoRoot, "native/src/runtime/model_selection.h"), "utf8");
    const backEnd = [...header.match(/approved_models = \{([^}]*)\}/)![1].matchAll(/"([^"]+)"/g)].map((m) => m[1]);
    expect(backEnd).toHaveLength(5);
    expect(guide).toContain(`approved models that is installed: ${backEnd.join(", ")}.`);
    expect(guide).toContain("ollama pull gemma3:4b");
    expect(guide).toContain("set the environment variable LIORO_LOCAL_MODEL to its exact name");
  });
});

describe("the readiness checklist names the platform's own gates", () => {
  it.each([
    {
      platform: "Windows",
      status: readyStatus({ os: "windows", windows: true }),
      checklist: [
        "Windows release readiness",
        "1Native buildMSVC, WebView2, and NSIS checked in Windows CI.",
        "2Private vaultDPAPI round-trip and forget behavior checked in CI.",
        "4InstallerNSIS update-in-place and Authenticode signing.",
      ],
    },
    {
      platform: "Linux",
      status: readyStatus(),
      checklist: [
        "Linux release readiness",
        "1Native buildGTK 4 + WebKitGTK build checked in Linux CI.",
        "2Private vaultlibsodium seal round-trip and forget behavior checked in CI.",
        "4InstallerDebian package install and update-in-place.",
      ],
    },
  ])("$platform", async ({ status, checklist }) => {
    const shown = await renderWith(status);
    expect([0, 1, 2, 4].map((i) => shown.checklist[i])).toEqual(checklist);
  });
});
