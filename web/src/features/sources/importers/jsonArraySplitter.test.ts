import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { createArraySplitter, NotSplittable } from "./jsonArraySplitter";

const encoder = new TextEncoder();

// Splits `bytes` handed over in pieces cut at `cuts`, and parses each element as the importer does.
function split(bytes: Uint8Array, cuts: number[] = []): unknown[] {
  const decoder = new TextDecoder("utf-8", { ignoreBOM: true });
  const values: unknown[] = [];
  const splitter = createArraySplitter((element) => values.push(JSON.parse(decoder.decode(element))));
  let from = 0;
  for (const cut of [...new Set(cuts)].sort((a, b) => a - b).filter((cut) => cut > 0 && cut < bytes.length)) {
    splitter.push(bytes.subarray(from, cut));
    from = cut;
  }
  splitter.push(bytes.subarray(from));
  splitter.end();
  return values;
}

describe("splitting a JSON array as its bytes arrive", () => {
  it("gives the elements JSON.parse gives, wherever the chunks are cut", () => {
    fc.assert(
      fc.property(
        fc.array(fc.jsonValue(), { maxLength: 8 }),
        fc.constantFrom("", " ", "\n\t", "\r\n  "),
        fc.array(fc.nat(), { maxLength: 12 }),
        (elements, space, cuts) => {
          const text = `${space}[${space}${elements.map((element) => JSON.stringify(element)).join(`${space},${space}`)}${space}]${space}`;
          const bytes = encoder.encode(text);
          expect(split(bytes, cuts.map((cut) => cut % (bytes.length + 1)))).toEqual(JSON.parse(text));
        },
      ),
      { numRuns: 300 },
    );
  });

  it.each([
    ["escaped quotes and backslashes", String.raw`[{"a":"x\"}]"},"\\",{"b":"\\\"]"}, "q\\\\"]`],
    ["brackets inside strings", `[{"t":"[{,]}"}, "]", "}"]`],
    ["bare values", `[1, -2.5e3,true,false ,null, "s"]`],
    ["nested arrays", `[[1,[2,[3]]],[]]`],
    ["an empty array", `[]`],
    ["a byte-order mark", "\uFEFF[1]"],
    ["text outside ASCII", `[{"t":"Привет, 新年 🌿"}]`],
  ])("splits %s", (_name, text) => {
    const bytes = encoder.encode(text);
    // Every cut position, one at a time, as well as the whole.
    for (let cut = 0; cut <= bytes.length; cut++) expect(split(bytes, [cut])).toEqual(JSON.parse(text.replace(/^\uFEFF/, "")));
  });

  it("decodes invalid bytes inside an element as the whole text's decoder does", () => {
    const bytes = Uint8Array.from([0x5b, 0x22, 0xc3, 0x22, 0x2c, 0x22, 0xff, 0xe2, 0x82, 0x22, 0x5d]);
    const whole = JSON.parse(new TextDecoder().decode(bytes));
    for (let cut = 0; cut <= bytes.length; cut++) expect(split(bytes, [cut])).toEqual(whole);
  });

  // What is not a plain array is left to JSON.parse of the whole text, for its own message.
  it.each([
    ["an object", `{"a":1}`],
    ["a bare value", `42`],
    ["a trailing comma", `[1,]`],
    ["a leading comma", `[,1]`],
    ["a missing comma", `[{} {}]`],
    ["an unclosed array", `[{"a":1}`],
    ["an unclosed string", `["abc`],
    ["text after the array", `[1] x`],
    ["a second array", `[1][2]`],
    ["a stray closing brace", `[{}}]`],
    ["a mark that is not one", "\u00ef[1]"],
    ["a mark after white space", " \uFEFF[1]"],
    ["nothing", ``],
  ])("refuses %s", (_name, text) => {
    expect(() => split(encoder.encode(text))).toThrow(NotSplittable);
  });
});
