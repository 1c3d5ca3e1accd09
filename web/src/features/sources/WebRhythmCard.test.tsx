import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { cleanup, fireEvent, render, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { Choosers } from "../../frame/Choosers";
import { PageStoreContext } from "../../store/pageContext";
import { startedStore } from "../../testing/startedStore";
import { ContextScreen } from "./ContextScreen";

afterEach(cleanup);

// Beside the worktree; jsdom gives this module no file: URL to resolve against.
const FIXTURES = resolve(process.cwd(), "../../shared/fixtures/browser-history");

async function renderContext() {
  const store = await startedStore();
  const { container } = render(
    <PageStoreContext.Provider value={store}>
      <Choosers>
        <ContextScreen />
      </Choosers>
    </PageStoreContext.Provider>,
  );
  const card = (title: string) =>
    Array.from(container.querySelectorAll("article")).find((el) => el.querySelector("h3")?.textContent === title);
  return { store, container, card };
}

describe("the Web rhythm card", () => {
  it("invites history files until a receipt of its kind arrives, then shows the connected face", async () => {
    const { store, container, card } = await renderContext();
    const web = () => card("Web rhythm");
    expect(web()?.querySelector(".state")?.textContent).toBe("Not connected");
    expect(web()?.querySelector(".source-help")?.textContent).toMatch(/History.*~\/\.config\/.*places\.sqlite.*Ctrl\+H/);
    for (const gated of ["Email & calendar", "App rhythm"]) expect(card(gated)?.querySelector(".state")?.textContent).toBe("Finish on PC");

    // Chromium's History has no extension: the chooser must not filter by one.
    const chooser = container.querySelector<HTMLInputElement>("input[data-chooser='history']");
    expect([chooser?.hasAttribute("accept"), chooser?.multiple]).toEqual([false, true]);
    const history = new File([readFileSync(resolve(FIXTURES, "History"))], "History");
    Object.defineProperty(chooser, "files", { value: [history], configurable: true });
    fireEvent.click(web()?.querySelector("button") as HTMLButtonElement);
    fireEvent.change(chooser as HTMLInputElement);

    await waitFor(() => expect(web()?.querySelector(".state")?.textContent).toBe("Local only"), { timeout: 20_000 });
    expect(web()?.querySelector("h3 + p")?.textContent).toBe("5 visits reduced to 2 domain-level rhythm records.");
    expect(web()?.querySelector(".source-help")).toBeNull();
    // The month's visits as a picture, and as text for assistive technology.
    const chart = web()?.querySelector("figure");
    expect(chart?.querySelector("[role='img']")?.getAttribute("aria-label")).toBe("5 visits in December 2026");
    expect(Array.from(chart?.querySelectorAll("tbody tr") ?? [], (row) => row.textContent)).toEqual(["December 20265"]);
    expect(store.getState().notice).toMatchObject({
      tone: "safe",
      text: "5 visits became domain-level rhythm. URLs, titles, and searches were discarded.",
    });
  }, 30_000);
});
