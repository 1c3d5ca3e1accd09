import { Blob as StreamingBlob } from "node:buffer";
import { describe, expect, it } from "vitest";
import { readFileText } from "./exportText";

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
