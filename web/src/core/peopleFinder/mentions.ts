// How many of the given texts mention a name the user typed, and in which months: the name's
// words must stand whole and in order among a text's words, in any case and any script, and a
// Cyrillic word in any of its case forms (Наташа, Наташей). Chinese and Japanese names are
// found wherever they stand: a dictionary's word boundaries split names it does not know.

import { terms } from "../words";
import { countMonth, monthOf, type MonthCounts } from "./foundPeople";
import { wordKey } from "./nameWords";

const UNSPACED = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Thai}\p{Script=Lao}\p{Script=Khmer}\p{Script=Myanmar}]/u;

function folded(text: string): string {
  return text.normalize("NFKC").toLowerCase();
}

// A word as names are compared: "Maya's" is a mention of Maya.
function nameWord(word: string): string {
  return wordKey(word.replace(/['’]s$/u, ""));
}

// A text as names are looked for in it: its words, and its folded whole for the unspaced
// scripts.
interface ReadText {
  words: string[];
  folded: string;
}

function readText(text: string): ReadText {
  return { words: terms(text).map(nameWord), folded: folded(text) };
}

function mentionTest(name: string): ((text: ReadText) => boolean) | null {
  const wanted = terms(name).map(nameWord);
  if (wanted.length === 0) return null;
  if (UNSPACED.test(name)) {
    const needle = folded(name).trim();
    return (text) => text.folded.includes(needle);
  }
  const [first] = wanted;
  return ({ words }) => {
    for (let at = 0; at + wanted.length <= words.length; at++) {
      if (words[at] === first && wanted.every((word, i) => words[at + i] === word)) return true;
    }
    return false;
  };
}

// A name's test is made once: the digest asks for a thousand people's names every message.
const tests = new Map<string, ((text: ReadText) => boolean) | null>();
const TESTS_KEPT = 4096;

function cachedTest(name: string): ((text: ReadText) => boolean) | null {
  let test = tests.get(name);
  if (test === undefined) {
    if (tests.size >= TESTS_KEPT) tests.clear();
    test = mentionTest(name);
    tests.set(name, test);
  }
  return test;
}

// Whether one text mentions each of many names: the text's words are found once, not once a name.
export function namesIn(text: string): (name: string) => boolean {
  const read = readText(text);
  return (name) => cachedTest(name)?.(read) ?? false;
}

export function mentionsOf(name: string, texts: readonly { text: string; time: string | null }[]): { messages: number; months: MonthCounts } {
  const mentions = mentionTest(name);
  const months: MonthCounts = {};
  let messages = 0;
  if (!mentions) return { messages, months };
  for (const { text, time } of texts) {
    if (!mentions(readText(text))) continue;
    messages++;
    countMonth(months, monthOf(time));
  }
  return { messages, months };
}
