import { Blob as StreamingBlob } from "node:buffer";
import { describe, expect, it } from "vitest";
import { readFileText, streamFileBytes } from "./exportText";

// Node's own Blob streams piece by piece, as a browser's File does; jsdom's has no stream.
const encoder = new TextEncoder();
const chunk = 65536;

async function read(parts: Uint8Array<ArrayBuffer>[], claimedSize?: number) {
  const blob = new StreamingBlob(parts);
  if (claimedSize !== undefined) Object.defineProperty(blob, "size", { value: claimedSize });
  const seen: number[] = [];
  const text = await readFileText(blob as unknown as globalThis.Blob, (fraction) => seen.push(fraction));
  return { text, seen };
}

describe("reading a file as streamed UTF-8", () => {
  const euro = encoder.encode("€");

  it.each<[string, Uint8Array<ArrayBuffer>[], string]>([
    ["drops a leading byte-order mark", [new Uint8Array([0xef, 0xbb, 0xbf]), encoder.encode("[1]")], "[1]"],
    ["keeps a byte-order mark that is not leading", [encoder.encode("a\ufeffb")], "a\ufeffb"],
    ["replaces invalid bytes", [encoder.encode("x"), new Uint8Array([0xff, 0xc3]), encoder.encode("y")], "x\ufffd\ufffdy"],
    ["joins a character split between pieces", [encoder.encode("a"), euro.subarray(0, 1), euro.subarray(1), encoder.encode("z")], "a€z"],
    ["reads an empty file", [], ""],
  ])("%s", async (_name, parts, expected) => {
    expect((await read(parts)).text).toBe(expected);
  });

  it("reports rising progress that ends at the whole file", async () => {
    const { seen } = await read([1, 2, 3].map((n) => new Uint8Array(n * chunk).fill(0x61)));
    expect(seen.length).toBeGreaterThan(1);
    expect(seen).toEqual([...seen].sort((a, b) => a - b));
    expect(seen.at(-1)).toBe(1);
  });

  it("reads a file whole even when it holds more than its size said", async () => {
    const text = "b".repeat(2 * chunk + 3);
    const { text: got, seen } = await read([encoder.encode(text.slice(0, 7)), encoder.encode(text.slice(7))], 10);
    expect(got).toBe(text);
    expect(Math.max(...seen)).toBe(1);
  });
});

describe("handing over a file's bytes in slices", () => {
  const bytes = Uint8Array.from({ length: 1000 }, (_, i) => i % 251);

  it("gives every byte once, in order, whatever the slice size", async () => {
    for (const sliceBytes of [1, 7, 999, 1000, 4096]) {
      const seen: number[] = [];
      await streamFileBytes(new StreamingBlob([bytes]) as unknown as globalThis.Blob, (piece) => seen.push(...piece), sliceBytes);
      expect(seen, `slices of ${sliceBytes}`).toEqual([...bytes]);
    }
  });

  it("reads nothing past the slice after the one its receiver refused", async () => {
    const blob = new StreamingBlob([bytes]);
    const asked: number[] = [];
    const slice = blob.slice.bind(blob);
    Object.defineProperty(blob, "slice", { value: (start: number, end: number) => (asked.push(start), slice(start, end)) });
    const refusal = new Error("not an array");
    await expect(
      streamFileBytes(blob as unknown as globalThis.Blob, () => { throw refusal; }, 100),
    ).rejects.toBe(refusal);
    expect(asked).toEqual([0, 100]);
  });
});
