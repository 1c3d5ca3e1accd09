import { describe, expect, it, vi } from "vitest";
import { previewStatus } from "../../core/platformStatus";
import { doc, readyStatus, snapshotOf } from "../../testing/records";
import { startedStore } from "../../testing/startedStore";

const prepared = vi.hoisted(() => [] as unknown[]);
vi.mock("./chat", async (original) => {
  const real = await original<typeof import("./chat")>();
  return { ...real, prepareDigest: (documents: Parameters<typeof real.prepareDigest>[0]) => (prepared.push(documents), real.prepareDigest(documents)) };
});

describe("the digest's word index", () => {
  const snapshot = snapshotOf({ documents: [doc("a", "s"), doc("b", "s")] });

  it.each([
    ["is built ahead for the loaded documents once a model is ready", readyStatus(), 1],
    ["is left alone while no model could use it", previewStatus(), 0],
  ])("%s", async (_case, status, builds) => {
    prepared.length = 0;
    const store = await startedStore({ status, snapshot });
    expect(new Set(prepared).size).toBe(builds);
    if (builds) expect(prepared.at(-1)).toBe(store.getState().vault.documents);
  });
});
