import { describe, expect, it } from "vitest";
import { contextDigest, prepareDigest } from "./chat";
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

describe("contextDigest for a message", () => {
  // Titles name each document; the digest's lines are read back as those names.
  const library = [
    doc("photos", "p", { title: "Photo rhythm · 2025-04", preview: "12 selected images", body: "Month: 2025-04\nSelected image count: 12" }),
    doc("garden", "c", { title: "Garden", preview: "tomatoes", body: "The tomatoes and basil in the garden need water every evening." }),
    doc("kyoto", "c", { title: "旅行", preview: "京都", body: "秋天我们去京都看红叶，很美。" }),
    doc("osaka", "c", { title: "週末", preview: "大阪", body: "週末は大阪でたこ焼きを食べた" }),
    doc("maya", "d", { title: "Discord · direct message", preview: "Maya", body: "Maya and I planned the climbing trip to Fontainebleau." }),
    doc("climb", "c", { title: "Gym", preview: "climbing", body: "Climbing again tonight, climbing every week, climbing forever." }),
  ];
  const titles = (digest: string) => digest.split("\n").map((line) => line.slice(0, line.indexOf(":")));
  const snapshotOrder = library.map((d) => d.title);

  it.each([
    ["a message about one document's words puts it first", "When should I water the BASIL?", "Garden"],
    ["Chinese, split into words", "京都的红叶现在怎么样？", "旅行"],
    ["Japanese, split into words", "大阪のたこ焼き、また食べたい", "週末"],
    ["a rare word outweighs a common one said often", "Fontainebleau climbing", "Discord · direct message"],
  ])("%s", (_case, message, first) => {
    const lines = titles(contextDigest(library, message));
    expect(lines[0]).toBe(first);
    // Every document still has its line, the unmatched ones in snapshot order.
    expect([...lines].sort()).toEqual([...snapshotOrder].sort());
  });

  it("puts documents that share a term ahead of the rest, which keep snapshot order", () => {
    expect(titles(contextDigest(library, "climbing"))).toEqual([
      "Gym",
      "Discord · direct message",
      "Photo rhythm · 2025-04",
      "Garden",
      "旅行",
      "週末",
    ]);
  });

  it("gives a message that shares no term exactly the digest of no message", () => {
    for (const message of ["Weather report, Mars?", "？！", "猫"]) {
      expect(contextDigest(library, message)).toBe(contextDigest(library));
    }
    expect(contextDigest([], "basil")).toBe("");
  });

  it("ranks the same with an index built ahead, half built, or replaced by a newer list's", async () => {
    const many = Array.from({ length: 400 }, (_, i) => library[i % library.length]);
    const expected = contextDigest(many.slice(), "京都 climbing");
    const half = many.slice();
    const building = prepareDigest(half);
    expect(contextDigest(half, "京都 climbing")).toBe(expected);
    await building;
    const ahead = many.slice();
    const replaced = prepareDigest(many.slice());
    await prepareDigest(ahead);
    await replaced;
    expect(contextDigest(ahead, "京都 climbing")).toBe(expected);
  });

  it("keeps twelve lines and both bounds when the matches are many and long", () => {
    const documents = Array.from({ length: 30 }, (_, i) =>
      doc(`d${i}`, "s", { title: `标题${i}`, preview: "预".repeat(280), body: i % 2 ? "no" : "basil" }),
    );
    const digest = contextDigest(documents, "basil");
    expect(digest.startsWith("标题0: ")).toBe(true);
    expect(digest.length).toBeLessThanOrEqual(10000);
    expect(utf8Bytes(digest)).toBeLessThanOrEqual(12288);
    const lines = contextDigest(documents.map((d) => ({ ...d, preview: "p" })), "basil").split("\n");
    expect(lines.map((line) => line.split(":")[0])).toEqual([0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22].map((i) => `标题${i}`));
  });
});

