import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { createEmptySnapshot, type VaultSnapshot } from "../../core/snapshot";
import { doc, person, receipt } from "../../testing/records";
import { PageStoreContext } from "../../store/pageContext";
import { startedStore } from "../../testing/startedStore";
import { ConnectionsScreen } from "./ConnectionsScreen";

afterEach(cleanup);

// The vault takes person entries of any form, so the screen meets whatever a stored vault holds.
const storedPeople = [
  {
    id: "p-ana",
    displayName: "Ana María Ruiz",
    role: "mentor",
    confidence: 0.125,
    userConfirmed: true,
    references: [{ sourceKind: "chatgpt", sourceId: "local-chatgpt", label: "Plans", evidenceCount: 3 }],
    workingRead: "A steady presence.",
  },
  7,
  "Bo",
  null,
  {
    id: 12,
    displayName: { first: "Cy" },
    role: 3,
    confidence: "high",
    references: [null, { sourceKind: "photos", label: { text: "odd" }, evidenceCount: "many" }],
    workingRead: ["not", "text"],
  },
];

async function renderConnections() {
  const store = await startedStore({ snapshot: { ...createEmptySnapshot(new Date()), people: storedPeople } });
  const { container } = render(
    <PageStoreContext.Provider value={store}>
      <ConnectionsScreen />
    </PageStoreContext.Provider>,
  );
  return { store, container };
}

describe("the Connections screen with stored people", () => {
  it("shows each stored person, with the empty role label leading with its separator", async () => {
    const { container } = await renderConnections();
    const rows = Array.from(container.querySelectorAll(".person-row"), (row) => row.textContent);
    expect(rows).toEqual(["AMAna María Ruiz · 1 sources", " · 1 sources"]);
    expect(container.querySelector(".person-tags")?.textContent).toBe("13% identity confidenceConfirmed by you");
    expect(screen.getByText("Your working read")).toBeTruthy();
    expect(container.querySelector(".matrix-heading > span")?.textContent).toBe("3 bounded references");
  });

  it("reads a malformed entry as far as it can instead of failing the whole page", async () => {
    const { store, container } = await renderConnections();
    const rows = container.querySelectorAll<HTMLButtonElement>(".person-row");
    rows[1].click();
    await screen.findByText("0% identity confidence");
    expect(store.getState().selectedPersonId).toBe("#4");
    expect(container.querySelector(".large-avatar")?.textContent).toBe("");
    expect(Array.from(container.querySelectorAll(".matrix-cell"), (cell) => cell.textContent)).toEqual(["Photos0"]);
    expect(container.querySelector(".working-read blockquote")?.textContent).toBe("");
  });
});

describe("suggestions and the user's answers", () => {
  const NOW = new Date();
  const month = `${NOW.getFullYear()}-${String(NOW.getMonth() + 1).padStart(2, "0")}`;
  const suggestion = (id: string, extra: Record<string, unknown>) => ({
    id,
    sourceId: "local-discord",
    sourceKind: "discord",
    key: `key-${id}`,
    counts: "sent" as const,
    dismissed: false,
    name: null,
    cue: null,
    evidenceCount: 1204,
    months: { [month]: 1204 },
    ...extra,
  });
  const chatgptDocument = (body: string) => ({ ...doc(body.slice(0, 8), "local-chatgpt"), body, updatedAt: NOW.toISOString() });

  async function renderWith(snapshot: Partial<VaultSnapshot> & Record<string, unknown>) {
    const store = await startedStore({ snapshot: { ...createEmptySnapshot(NOW), ...snapshot } });
    const view = render(
      <PageStoreContext.Provider value={store}>
        <ConnectionsScreen />
      </PageStoreContext.Provider>,
    );
    return { store, ...view };
  }

  it("shows the evidence and adds a person only once named, with the relationship chosen", async () => {
    const { store } = await renderWith({ suggestions: [suggestion("s1", {})] });
    const card = screen.getByRole("article", { name: "Someone you write to" });
    expect(within(card).getByText(/^Direct message · 1,204 messages you sent · /)).toBeTruthy();
    const add = within(card).getByRole("button", { name: "Add to my people" });
    expect(add.getAttribute("aria-disabled")).toBe("true");
    expect(add.getAttribute("aria-describedby") && document.getElementById(add.getAttribute("aria-describedby")!)?.textContent).toBe(
      "Type a name to add this person.",
    );
    fireEvent.click(add);
    expect(store.getState().vault.people).toEqual([]);

    expect((within(card).getByLabelText("Relationship") as HTMLSelectElement).value).toBe("review");
    fireEvent.change(within(card).getByLabelText("Name"), { target: { value: "  Maya " } });
    fireEvent.change(within(card).getByLabelText("Relationship"), { target: { value: "friend" } });
    fireEvent.click(within(card).getByRole("button", { name: "Add to my people" }));
    await waitFor(() => expect(store.getState().vault.people).toHaveLength(1));
    expect(store.getState().vault.people[0]).toMatchObject({ displayName: "Maya", role: "friend", userConfirmed: true });
    expect(store.getState().vault.suggestions).toEqual([]);
    expect(store.getState().selectedPersonId).toBe(store.getState().vault.people[0].id);
    expect(screen.queryByRole("heading", { name: "Suggestions" })).toBeNull();
  });

  it("offers the same person for a namesake, or another one only when told, and turns one down for good", async () => {
    const maya = { ...person("p-maya", [], true), displayName: "Maya" };
    const { store } = await renderWith({ people: [maya], suggestions: [suggestion("s1", { name: "maya" }), suggestion("s2", {})] });
    const first = screen.getByRole("article", { name: "maya" });
    expect(within(first).getByText("You already have someone named Maya.")).toBeTruthy();
    expect(within(first).getByRole("button", { name: "Add as a different person" })).toBeTruthy();
    fireEvent.click(within(first).getByRole("button", { name: "Same as Maya" }));
    await waitFor(() => expect(store.getState().vault.people[0].references).toHaveLength(1));
    expect(store.getState().vault.people).toHaveLength(1);

    fireEvent.click(within(screen.getByRole("article", { name: "Someone you write to" })).getByRole("button", { name: "Not a person" }));
    await waitFor(() => expect(store.getState().vault.suggestions).toEqual([]));
    expect(store.storedSnapshot().suggestions).toMatchObject([{ id: "s2", dismissed: true, name: null }]);
  });

  it("adds someone by name with what the kept words already say of them", async () => {
    const { store } = await renderWith({
      sources: [receipt("local-chatgpt", "chatgpt")],
      documents: [chatgptDocument("Dinner with Наташей tonight"), chatgptDocument("Called наташа about the trip"), chatgptDocument("Nothing here")],
    });
    fireEvent.click(screen.getByRole("button", { name: "Add someone" }));
    fireEvent.change(screen.getByLabelText("Name"), { target: { value: "Наташа" } });
    fireEvent.click(screen.getByRole("button", { name: "Add to my people" }));
    await waitFor(() => expect(store.getState().vault.people).toHaveLength(1));
    expect(store.getState().vault.people[0]).toMatchObject({
      displayName: "Наташа",
      role: "review",
      references: [{ sourceKind: "chatgpt", evidenceCount: 2, counts: "mentions", months: { [month]: 2 } }],
    });
    expect(store.storedSnapshot().peopleKey).toBeTruthy();
  });

  it("removes a person only through the confirming dialog", async () => {
    const { store } = await renderWith({ people: [{ ...person("p-maya", [], true), displayName: "Maya" }] });
    fireEvent.click(screen.getByRole("button", { name: "Remove from my people" }));
    const dialog = screen.getByRole("dialog", { name: "Remove Maya from your people?" });
    fireEvent.click(within(dialog).getByRole("button", { name: "Remove from my people" }));
    await waitFor(() => expect(store.getState().vault.people).toEqual([]));
    expect(screen.getByRole("heading", { name: "Your people will gather here." })).toBeTruthy();
  });
});
