import { describe, expect, it } from "vitest";
import { contextDigest } from "./chat";
import { doc } from "../../testing/records";

const utf8Bytes = (text: string) => Buffer.byteLength(text, "utf8");

describe("contextDigest", () => {
  it("never ends in half a pair at the unit bound", () => {
    // "t: " and 9996 letters fill 9999 units; the emoji's pair would end at unit 10001.
    const digest = contextDigest([doc("d", "s", { title: "t", preview: `${"a".repeat(9996)}😀😀` })]);
    expect(digest).toBe(`t: ${"a".repeat(9996)}`);
  });

  it("stays within the back end's 12,288 bytes for twelve full lines of Chinese", () => {
    const documents = Array.from({ length: 12 }, (_, i) =>
      doc(`d${i}`, "s", { title: "标".repeat(160), preview: "预".repeat(280) }),
    );
    const full = documents.map((d) => `${d.title}: ${d.preview}`).join("\n");
    expect(utf8Bytes(full)).toBeGreaterThan(12288);
    const digest = contextDigest(documents);
    expect(full.startsWith(digest)).toBe(true);
    expect(utf8Bytes(digest)).toBeLessThanOrEqual(12288);
    // Cut as late as whole characters allow: one more would pass the bound.
    expect(utf8Bytes(full.slice(0, digest.length + 1))).toBeGreaterThan(12288);
  });

  it("leaves a digest within both bounds as it is", () => {
    const documents = [doc("a", "s", { title: "Привет", preview: "🌷 tea" }), doc("b", "s")];
    expect(contextDigest(documents)).toBe("Привет: 🌷 tea\nTitle b: Preview b");
    expect(contextDigest([])).toBe("");
  });
});
