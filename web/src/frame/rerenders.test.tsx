import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { Profiler, type ComponentType } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { App } from "./App";
import { PageStoreContext } from "../store/pageContext";
import { startedStore } from "../testing/startedStore";

// The sidebar and the today panel of the real page, each inside a profiler that counts the
// commits in which it rendered, whether its parent or its own subscription asked.
const renders = vi.hoisted(() => ({ sidebar: 0, today: 0 }));

function counted<P extends object>(Component: ComponentType<P>, name: keyof typeof renders) {
  return (props: P) => (
    <Profiler id={name} onRender={() => renders[name]++}>
      <Component {...props} />
    </Profiler>
  );
}

vi.mock("./Sidebar", async (original) => {
  const { Sidebar } = await original<typeof import("./Sidebar")>();
  return { Sidebar: counted(Sidebar, "sidebar") };
});
vi.mock("../features/chat/TodayPanel", async (original) => {
  const { TodayPanel } = await original<typeof import("../features/chat/TodayPanel")>();
  return { TodayPanel: counted(TodayPanel, "today") };
});

afterEach(cleanup);

async function renderPage() {
  const store = await startedStore();
  render(
    <PageStoreContext.Provider value={store}>
      <App />
    </PageStoreContext.Provider>,
  );
  renders.sidebar = 0;
  renders.today = 0;
  return { store, field: screen.getByRole("textbox", { name: "Message Lioro" }) as HTMLTextAreaElement };
}

describe("what a change re-renders", () => {
  it("typing in the composer re-renders neither the sidebar nor the today panel", async () => {
    const { store, field } = await renderPage();
    for (const typed of ["h", "he", "hel", "hell", "hello"]) fireEvent.change(field, { target: { value: typed } });
    expect(renders).toEqual({ sidebar: 0, today: 0 });
    expect(field.value).toBe("hello");
    expect(store.getState().chatInput).toBe("hello");

    await act(async () => {
      fireEvent.keyDown(field, { key: "Enter" });
    });
    expect(field.value).toBe("");
    expect(within(screen.getByRole("log")).getByText("hello")).toBeTruthy();
  });

  it("a change the sidebar reads still re-renders it", async () => {
    const { store } = await renderPage();
    const photo = new File(["x"], "a.png", { type: "image/png", lastModified: Date.UTC(2025, 4, 5) });
    await act(() => store.actions.importPhotoSelection([photo]));
    expect(renders.sidebar).toBeGreaterThan(0);
    expect(renders.today).toBeGreaterThan(0);
    expect(document.querySelector(".nav-item .badge")?.textContent).toBe("1");

    renders.sidebar = 0;
    const context = screen.getByRole("button", { name: /^Context/ });
    fireEvent.click(context);
    expect(renders.sidebar).toBe(1);
    expect(context.getAttribute("aria-current")).toBe("page");
  });
});
