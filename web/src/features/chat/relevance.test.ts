import fc from "fast-check";
import { describe, expect, it } from "vitest";
import type { LocalDocument } from "../../core/snapshot";
import { rankByRelevance, startRelevanceIndex, terms } from "./relevance";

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

describe("rankByRelevance", () => {
  // Short messages made of a question's function words, and longer ones that each name one
  // subject once: plain BM25 puts every short one above the subject's message.
  const messages = [
    "What about it?",
    "We spent the whole of Saturday at the lake, and I finally tried the kayak: my arms still hurt from it, and I want to go again next month.",
    "Qu'est-ce que tu en penses, et qu'est-ce que je fais ?",
    "Samedi on a loué un canoë sur la rivière avec les enfants, et tout le monde a fini trempé.",
    "Was habe ich da nur gemacht?",
    "Für das Wochenende haben wir endlich das Zelt gekauft, es passt in den Kofferraum.",
    "Что я про это знаю?",
    "Мы повесили гамак между двумя соснами на даче, и я там проспал весь вечер.",
    "我关于这个说了什么？",
    "周末我们在公园里挂了一个吊床，我在上面睡了一下午。",
    "私は何について話したの？",
    "週末にハンモックを公園の木に掛けて、午後ずっと寝ていた。",
    // "war" is a function word in German and a subject in English.
    "Es war ein langer Tag, und was war da los?",
    "My grandfather rarely spoke of the war, but he kept every letter from those years.",
  ];
  const documents: LocalDocument[] = messages.map((body, i) => ({
    id: `m${i}`,
    sourceId: "local-chatgpt",
    sourceKind: "chatgpt",
    title: "Message",
    preview: body,
    body,
    tags: ["local"],
    updatedAt: null,
    localOnly: true,
  }));
  const index = startRelevanceIndex(documents).finish();

  it.each([
    ["What did I say about the kayak?", "kayak"],
    ["Qu'est-ce que j'ai dit sur le canoë ?", "canoë"],
    ["Was habe ich über das Zelt geschrieben?", "Zelt"],
    ["Что я говорил про гамак?", "гамак"],
    ["我之前关于吊床说过什么？", "吊床"],
    ["ハンモックについて私は何て言った？", "ハンモック"],
    ["What was it I wrote about the war?", "war,"],
  ])("puts the message that names what %s asks about first", (question, subject) => {
    expect(messages[rankByRelevance(index, question)[0]]).toContain(subject);
  });

  it("leaves a question of function words alone the snapshot order", () => {
    const order = documents.map((_, i) => i);
    for (const question of ["And what about it?", "Et qu'est-ce que c'est ?", "这个是什么？", "それは何ですか"]) {
      expect(rankByRelevance(index, question)).toEqual(order);
    }
  });
});
