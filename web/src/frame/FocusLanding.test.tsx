import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { createEmptySnapshot } from "../core/snapshot";
import { receipt } from "../testing/records";
import { App } from "./App";
import { PageStoreContext } from "../store/pageContext";
import { startedStore } from "../testing/startedStore";

afterEach(cleanup);

async function renderPage(sources = [receipt("local-photos", "photos")]) {
  const store = await startedStore({ snapshot: { ...createEmptySnapshot(new Date()), sources } });
  render(
    <PageStoreContext.Provider value={store}>
      <App />
    </PageStoreContext.Provider>,
  );
  return store;
}

// Focuses a control and presses it, as Enter on a focused button does.
async function press(button: HTMLElement) {
  button.focus();
  await act(async () => {
    fireEvent.click(button);
  });
}

const card = (title: string) => screen.getByRole("article", { name: title });

describe("focus after a control goes away", () => {
  it("lands on the Context heading after Open Context", async () => {
    await renderPage([]);
    await press(screen.getByRole("button", { name: /Open Context/ }));
    expect(document.activeElement).toBe(screen.getByRole("heading", { level: 1, name: "Context" }));
  });

  it("lands on the screen's heading after the notice is dismissed and after the sample pill is removed", async () => {
    const store = await renderPage([]);
    act(() => store.actions.showGatedNotice("Discord"));
    await press(screen.getByRole("button", { name: "Dismiss" }));
    expect(document.activeElement).toBe(screen.getByRole("heading", { level: 1, name: "Lioro" }));

    await press(screen.getByRole("button", { name: /Sample view/ }));
    expect(document.activeElement).toBe(screen.getByRole("heading", { level: 1, name: "Lioro" }));
  });

  it("lands on the card's invite button once its source is forgotten, after the dialog closes", async () => {
    const store = await renderPage();
    act(() => store.actions.setView("sources"));
    await press(within(card("Photo rhythm")).getByRole("button", { name: "Disconnect & forget" }));
    await press(within(screen.getByRole("dialog")).getByRole("button", { name: "Disconnect & forget" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(within(card("Photo rhythm")).getByRole("button", { name: "Choose a photo folder" }));
  });

  it("leaves focus alone when it was not lost", async () => {
    const store = await renderPage();
    const nav = screen.getByRole("navigation", { name: "Main navigation" });
    await press(within(nav).getByRole("button", { name: /^Context/ }));
    expect(document.activeElement).toBe(within(nav).getByRole("button", { name: /^Context/ }));
    act(() => store.actions.showGatedNotice("Discord"));
    act(() => store.actions.dismissNotice());
    expect(document.activeElement).toBe(within(nav).getByRole("button", { name: /^Context/ }));
  });
});

describe("the live region for notices", () => {
  it("is in the page before any notice and holds each notice's text once", async () => {
    const store = await renderPage();
    const region = document.querySelector("[data-notice-live]");
    expect(region?.getAttribute("role")).toBe("status");
    expect(region?.textContent).toBe("");
    act(() => store.actions.showGatedNotice("Discord"));
    const text = store.getState().notice?.text ?? "";
    expect(text).not.toBe("");
    expect(document.querySelector("[data-notice-live]")).toBe(region);
    expect(region?.textContent).toBe(text);
    expect(screen.getAllByRole("status").filter((el) => el.textContent?.includes(text))).toEqual([region]);
  });
});
