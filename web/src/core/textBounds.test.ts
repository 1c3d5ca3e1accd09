import { describe, expect, it } from "vitest";
import { cutWhole, replaceLoneSurrogates, wellFormed } from "./textBounds";

// The slow, plain way: add one character at a time (for...of yields a pair as one, a lone
// half alone) while the text fits. Node's UTF-8 length counts a lone half as U+FFFD.
function byCharacters(text: string, units: number, bytes: number): string {
  let kept = "";
  for (const character of text) {
    const longer = kept + character;
    if (longer.length > units || Buffer.byteLength(longer, "utf8") > bytes) break;
    kept = longer;
  }
  return kept;
}

describe("cutWhole", () => {
  it.each([
    ["ASCII under the unit bound", "abcdef", 4, Infinity, "abcd"],
    ["ASCII under the byte bound", "abcdef", 10, 3, "abc"],
    ["text within both bounds stays whole", "abc", 3, 3, "abc"],
    ["Cyrillic: two bytes a letter", "привет", 10, 5, "пр"],
    ["CJK: three bytes a character", "我们明天见", 10, 8, "我们"],
    ["an emoji pair is kept whole when both units fit", "a😀b", 3, Infinity, "a😀"],
    ["an emoji pair is dropped whole at the unit bound", "😀😀😀", 5, Infinity, "😀😀"],
    ["an emoji pair is dropped whole at the byte bound", "😀😀😀", 10, 7, "😀"],
    ["emoji pairs exactly at the byte bound", "😀😀😀", 10, 8, "😀😀"],
    ["a lone high surrogate counts as three bytes", "a\ud83db", 10, 4, "a\ud83d"],
    ["a lone high surrogate one byte over", "a\ud83db", 10, 3, "a"],
    ["a lone low surrogate counts as three bytes", "\ude00x", 10, 3, "\ude00"],
    ["a high surrogate at the very end is lone", "ab\ud83d", 3, 5, "ab\ud83d"],
    ["mixed widths exactly at the bound", "aé我😀z", 10, 10, "aé我😀"],
    ["mixed widths one byte over", "aé我😀z", 10, 9, "aé我"],
    ["a bound of nothing keeps nothing", "abc", 0, Infinity, ""],
  ])("%s", (_name, text, units, bytes, expected) => {
    expect(cutWhole(text, units, bytes)).toBe(expected);
  });

  it("agrees with a character-by-character cut on mixed texts", () => {
    // A fixed pseudo-random walk, so a failure repeats: ASCII, Cyrillic, CJK, emoji and lone
    // halves in every order, against bounds on both sides of each character's edge.
    const pool = ["a", " ", "ж", "é", "我", "😀", "🌷", "\ud83d", "\ude00", "\u0800", "\u07ff"];
    let state = 7;
    const next = (n: number) => {
      state = (Math.imul(state, 1103515245) + 12345) >>> 0;
      return state % n;
    };
    for (let round = 0; round < 500; round++) {
      const text = Array.from({ length: next(40) }, () => pool[next(pool.length)]).join("");
      const units = next(50);
      const bytes = next(120);
      expect(cutWhole(text, units, bytes)).toBe(byCharacters(text, units, bytes));
    }
  });
});

describe("wellFormed", () => {
  it.each([
    ["a\ud83d b \ude00c 😀", "a\ufffd b \ufffdc 😀"],
    ["\ude00\ud83d", "\ufffd\ufffd"],
    ["\ud83d\ud83d\ude00", "\ufffd😀"],
    ["plain text", "plain text"],
    ["", ""],
  ])("%j gives %j, the same with or without the engine's own", (text, expected) => {
    expect(wellFormed(text)).toBe(expected);
    expect(replaceLoneSurrogates(text)).toBe(expected);
  });
});
