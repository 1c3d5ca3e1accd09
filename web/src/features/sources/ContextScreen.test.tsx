import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { createEmptySnapshot } from "../../core/snapshot";
import { PageStoreContext } from "../../store/pageContext";
import { Sidebar } from "../../frame/Sidebar";
import { startedStore } from "../../testing/startedStore";
import { ContextScreen } from "./ContextScreen";

afterEach(cleanup);

const privacy = { localOnly: true, remotePromptEligible: false, canDisconnectAndForget: true, rawContentRetained: false };

// Beyond ids, kinds and the privacy flags, the vault keeps a receipt's fields as they were stored.
const storedSources = [
  {
    id: "local-chatgpt",
    kind: "chatgpt",
    title: "Private ChatGPT",
    summary: "1234 bounded user-authored messages retained locally.",
    state: "paused",
    recordCount: 1234,
    documentCount: 1234,
    connectedAt: "2026-01-02T03:04:05.000Z",
    privacy: { ...privacy, retentionSummary: "Only bounded text." },
  },
  { id: "local-photos", kind: "photos", summary: { text: "odd" }, state: "connected", documentCount: "many", privacy },
];

async function renderContext(sources: unknown[] = storedSources) {
  const snapshot = { ...createEmptySnapshot(new Date()), sources };
  const store = await startedStore({ snapshot });
  const { container } = render(
    <PageStoreContext.Provider value={store}>
      <Sidebar />
      <ContextScreen />
    </PageStoreContext.Provider>,
  );
  const card = (title: string) => {
    const article = Array.from(container.querySelectorAll("article")).find((el) => el.querySelector("h3")?.textContent === title);
    return {
      state: article?.querySelector(".state")?.textContent,
      summary: article?.querySelector("h3 + p")?.textContent,
      retention: article?.querySelector(".retention")?.textContent,
      count: article?.querySelector(".record-count")?.textContent,
      button: article?.querySelector("button")?.textContent,
    };
  };
  return { container, card };
}

describe("the Context screen with stored receipts", () => {
  it("connects a card for any receipt of its kind, while the badge counts only connected ones", async () => {
    const { container, card } = await renderContext();
    expect(card("Private ChatGPT")).toEqual({
      state: "Local only",
      summary: "1234 bounded user-authored messages retained locally.",
      retention: "Only bounded text.",
      count: `${(1234).toLocaleString()} local records`,
      button: "Disconnect & forget",
    });
    expect(container.querySelector(".nav-item .badge")?.textContent).toBe("1");
  });

  it("shows a receipt with odd-typed fields as far as it reads instead of failing the page", async () => {
    const { card } = await renderContext();
    expect(card("Photo rhythm")).toEqual({ state: "Local only", summary: "", retention: "", count: "0 local records", button: "Disconnect & forget" });
  });
});

describe("the Discord card", () => {
  const gatedFaces = (card: (title: string) => { state?: string | null; button?: string | null }) =>
    ["Email & calendar", "App rhythm"].map((title) => [card(title).state, card(title).button]);

  it("invites the package while no Discord receipt is stored; the other gates stay", async () => {
    const { card } = await renderContext([]);
    expect(card("Discord")).toMatchObject({ state: "Not connected", button: "Choose package.zip" });
    expect(gatedFaces(card)).toEqual([
      ["Finish on PC", "See PC gate"],
      ["Finish on PC", "See PC gate"],
    ]);
  });

  it("shows the connected face once a receipt of its kind is stored", async () => {
    const discord = { ...storedSources[0], id: "local-discord", kind: "discord", summary: "3 bounded sent messages retained locally.", documentCount: 3 };
    const { card } = await renderContext([discord]);
    expect(card("Discord")).toEqual({
      state: "Local only",
      summary: "3 bounded sent messages retained locally.",
      retention: "Only bounded text.",
      count: "3 local records",
      button: "Disconnect & forget",
    });
  });
});
