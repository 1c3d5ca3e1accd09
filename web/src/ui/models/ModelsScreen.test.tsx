import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { PlatformStatus } from "../../core/platformStatus";
import { readyStatus } from "../../core/testing";
import { PageStoreContext } from "../pageContext";
import { startedStore } from "../startedStore";
import { ModelsScreen } from "./ModelsScreen";

afterEach(cleanup);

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
    lanes: text(".model-action button"),
    localModelItem: text(".pc-checklist li")[2],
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
    expect(shown.localModelItem).toBe(`3Local model${item}`);
    for (const button of screen.getAllByRole("button")) expect((button as HTMLButtonElement).disabled).toBe(true);
  });
});
