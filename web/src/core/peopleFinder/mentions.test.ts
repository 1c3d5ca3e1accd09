import { describe, expect, it } from "vitest";
import { mentionsOf } from "./mentions";

const at = (text: string, month = "2024-03") => ({ text, time: `${month}-15T12:00:00.000Z` });

// Each row: the name typed, texts that mention it, texts that do not.
const cases: Array<[string, string[], string[]]> = [
  ["Maya", ["My sister Maya called", "i saw maya today", "MAYA!", "Maya's birthday"], ["Mayapple jam", "my amaya"]],
  ["Zoë", ["my cousin Zoë", "ZOË said"], ["Zoe Lane"]],
  ["Mary Ann", ["I met Mary Ann today"], ["Mary and Ann", "Ann Mary"]],
  ["Наташа", ["моя сестра Наташа", "с Наташей", "Наташе подарок", "у Наташи"], ["Наталья пришла"]],
  ["Сергей", ["с Сергеем", "у Сергея", "Сергей сказал"], ["Серафима"]],
  ["王芳", ["我姐姐王芳下个月结婚", "王芳说"], ["王先生"]],
  ["田中", ["昨日は田中さんとランチ", "田中に会った"], ["中田さん"]],
];

describe("mentionsOf", () => {
  it.each(cases)("finds %s wherever the user wrote it, and only there", (name, mentions, others) => {
    expect(mentionsOf(name, [...mentions, ...others].map((text) => at(text))).messages).toBe(mentions.length);
  });

  it("counts messages, not words, per local month; a text without a time counts without a month", () => {
    const texts = [at("Maya and Maya", "2024-01"), at("Maya", "2024-01"), at("maya", "2024-02"), { text: "Maya", time: null }];
    expect(mentionsOf("Maya", texts)).toEqual({ messages: 4, months: { "2024-01": 2, "2024-02": 1 } });
  });

  it("finds nothing for a name without letters", () => {
    expect(mentionsOf("  ", [at("anything")])).toEqual({ messages: 0, months: {} });
  });
});
