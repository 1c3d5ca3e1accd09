// Function words (articles, pronouns, particles, auxiliaries) left out of the words a text is
// ranked by. In a small collection a question's "what" and "about" are as rare as its subject,
// so BM25 alone can put a document that shares only them first.
//
// Each text keeps the function words of every language but its own: "war", "die" and "son" are
// function words in German or French and subjects in English. Its own is, for each script, the
// language whose list holds most of its words; a text that mixes scripts has one of each.
//
// The lists come from the stopword package, but those of Chinese and Japanese from stopwords-iso:
// the segmenter splits Chinese into words such as 什么 and 关于 and Japanese keeps 何 and 私
// apart, which only stopwords-iso lists, while its English list also holds subjects ("music",
// "research", "home"). Only the lists named here reach the page; a language without one keeps
// every word.
import { deu, eng, fra, ita, nld, por, rus, spa, ukr } from "stopword";
import { ja, zh } from "stopwords-iso/stopwords-iso.json";

const SCRIPTS: Array<readonly (readonly string[])[]> = [
  [eng, fra, deu, spa, ita, por, nld],
  [rus, ukr],
  [zh, ja],
];

const LANGUAGES = SCRIPTS.flat();
// The bits of each script's languages, to pick one winner per script.
const SCRIPT_MASKS = SCRIPTS.map((_, script) => {
  const first = SCRIPTS.slice(0, script).reduce((sum, lists) => sum + lists.length, 0);
  return ((1 << SCRIPTS[script].length) - 1) << first;
});

// Each function word with a bit for every language that lists it, folded as terms() folds text.
const LANGUAGES_OF = new Map<string, number>();
LANGUAGES.forEach((list, language) => {
  for (const word of list) {
    const folded = word.normalize("NFKC").toLowerCase();
    LANGUAGES_OF.set(folded, (LANGUAGES_OF.get(folded) ?? 0) | (1 << language));
  }
});

const APOSTROPHE = /['’]/;

// A contraction is a function word where its first part is one and what follows is a short
// ending or a function word of the same language: "it's", "i'm", "j'ai", "c'est", but not
// "l'école" or "world's".
function languagesOf(word: string): number {
  const listed = LANGUAGES_OF.get(word);
  if (listed !== undefined || !(word.includes("'") || word.includes("’"))) return listed ?? 0;
  const [head, ...rest] = word.split(APOSTROPHE);
  const tail = rest.join("'");
  const headLanguages = LANGUAGES_OF.get(head) ?? 0;
  return tail.length <= 2 ? headLanguages : headLanguages & (LANGUAGES_OF.get(tail) ?? 0);
}

/** The words of a text without the function words of its own languages. */
export function contentWords(words: readonly string[]): string[] {
  const languages = new Int32Array(words.length);
  const hits = new Array<number>(LANGUAGES.length).fill(0);
  let any = 0;
  words.forEach((word, at) => {
    const found = languagesOf(word);
    if (found === 0) return;
    languages[at] = found;
    any |= found;
    for (let language = 0; language < LANGUAGES.length; language++) if (found & (1 << language)) hits[language]++;
  });
  if (any === 0) return words.slice();
  // Each script's language with most hits; the earlier listed wins a tie.
  let own = 0;
  for (const mask of SCRIPT_MASKS) {
    let best = -1;
    for (let language = 0; language < LANGUAGES.length; language++) {
      if (mask & (1 << language) && hits[language] > 0 && (best < 0 || hits[language] > hits[best])) best = language;
    }
    if (best >= 0) own |= 1 << best;
  }
  return words.filter((_, at) => (languages[at] & own) === 0);
}
