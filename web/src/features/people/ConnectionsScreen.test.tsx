import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { createEmptySnapshot } from "../../core/snapshot";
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
