import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { terms } from "./relevance";

describe("terms", () => {
  // Scripts written with and without spaces, marks, case pairs, an apostrophe and an underscore.
  const letters = [..."京都大阪红叶たこ焼きカタカナไทยภาษาabcÉéσΣ1٣'_", "\u0301", "ｃ"];
  const line = fc.array(fc.constantFrom(...letters), { maxLength: 12 }).map((chars) => chars.join(""));

  // The segmenter splits all unspaced runs of a text in one pass; the words must be those of
  // each line split alone, in order.
  it("splits a text into the words of its lines, in order", () => {
    fc.assert(
      fc.property(fc.array(line, { maxLength: 8 }), (lines) => {
        expect(terms(lines.join("\n"))).toEqual(lines.flatMap((one) => terms(one)));
      }),
      { numRuns: 300 },
    );
  });
});
