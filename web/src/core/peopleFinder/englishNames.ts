// English names by compromise: its lexicon tells a given name from a month, a place or an
// everyday word, and its tagger finds people in a sentence. Its built code holds no eval and no
// new Function, so it runs under the page's content policy; it is large, so it is fetched only
// when an import runs.

export type WordKind = "name" | "month" | "weekday" | "place" | "word";

export interface EnglishNames {
  // What the lexicon knows of a lower-case word, or undefined for a word it does not hold.
  kind(word: string): WordKind | undefined;
  // The people the tagger finds in a text, as written there.
  people(text: string): string[];
}

const NAME_TAGS = /^(?:FirstName|MaleName|FemaleName|Person)$/;
// A bare Noun is how the lexicon holds a few given names (Maya, Leo) it also knows as words.
const BARE_NOUN = "Noun";
const PLACE_TAGS = /\b(?:City|Country|Region|Place|Demonym)\b/;

function kindOf(tags: unknown): WordKind | undefined {
  if (tags === undefined) return undefined;
  const text = Array.isArray(tags) ? tags.join(",") : String(tags);
  if (NAME_TAGS.test(text) || text === BARE_NOUN) return "name";
  if (/\bMonth\b/.test(text)) return "month";
  if (/\bWeekDay\b/.test(text)) return "weekday";
  if (PLACE_TAGS.test(text)) return "place";
  return "word";
}

export async function loadEnglishNames(): Promise<EnglishNames> {
  const { default: nlp } = await import("compromise");
  const lexicon = (nlp.model() as { one: { lexicon: Record<string, unknown> } }).one.lexicon;
  return {
    kind: (word) => (Object.hasOwn(lexicon, word) ? kindOf(lexicon[word]) : undefined),
    people: (text) => nlp(text).people().out("array") as string[],
  };
}
