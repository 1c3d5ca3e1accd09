// Finds the people in the user's own ChatGPT messages. Every user message of the export is fed
// in; the names come from where they stand (chatCues.ts), and each name's evidence is how many
// of the messages mention it, per month. A name is suggested when a relationship word stands
// beside it, or when at least two messages mention it and something says it is a person: a
// greeting, something done with them, the English lexicon, or the English tagger.

import { countMonth, monthOf, type FoundPerson, type MonthCounts } from "./foundPeople";
import { aboutFiction, sightingsIn, type Script, type Sighting } from "./chatCues";
import type { EnglishNames } from "./englishNames";
import {
  ASSISTANT_NAMES,
  COMMON_WORDS,
  CYRILLIC_PLACES,
  FICTIONAL_NAMES,
  MONTHS,
  NAMES_THAT_ARE_WORDS,
  WEEKDAYS,
  cyrillicNominative,
  cyrillicStem,
  isCyrillicWord,
  shownLatin,
  startsUpper,
  wordKey,
} from "./nameWords";

export interface ChatFinder {
  add(text: string, time: string | null): void;
  // Marks where the finder stands; calling what it returns forgets everything added since.
  checkpoint(): () => void;
  found(): FoundPerson[];
}

// The texts wait in the import worker until the end, so that a name first seen late is still
// counted in the messages before it. Beyond this many units, further messages are not read.
const TEXT_BUDGET = 48 * 1024 * 1024;
// The English tagger costs a few milliseconds a message: it reads at most this many messages,
// each cut to this many units, and only for capitalised words nothing else has explained.
const TAGGER_WORDS = 60;
const TAGGER_MESSAGES_PER_WORD = 3;
const TAGGER_UNITS = 400;

interface Evidence {
  messages: number;
  months: MonthCounts;
}

interface Candidate {
  key: string;
  script: Script;
  forms: Map<string, number>;
  cue: string | null;
  // Messages where it stood as a name: greeted, met, named with a marker.
  named: Set<number>;
  places: number;
  pet: boolean;
  fiction: number;
  tagged: boolean;
  // Messages where the word is written with a capital inside a sentence.
  capitalised: Evidence;
  any: Evidence;
  // Where it stands capitalised inside a sentence, for the tagger.
  examples: number[];
}

const CAPITAL_WORD = /\p{Lu}[\p{Ll}\p{M}]+(?:-\p{L}[\p{Ll}\p{M}]*)?/gu;
const SENTENCE_END = '.!?…:;\n"“«(';
const SPACE = /\s/u;
// Capitalised inside a sentence out of courtesy or faith, not because they name someone.
const CYRILLIC_COURTESY = new Set(["вы", "вас", "вам", "вами", "ваш", "ваша", "ваше", "ваши", "вашего", "вашей", "вашему", "вашим", "бог", "бога", "богу", "господи", "интернет"].map(cyrillicStem));
const CYRILLIC_NOT_PEOPLE = new Set([...MONTHS, ...WEEKDAYS, ...CYRILLIC_PLACES, ...FICTIONAL_NAMES].filter((word) => /\p{Script=Cyrillic}/u.test(word)).map(cyrillicStem));

function sentenceStart(text: string, at: number): boolean {
  for (let i = at - 1; i >= 0; i--) {
    const char = text[i];
    if (SENTENCE_END.includes(char)) return true;
    if (char !== " " && !SPACE.test(char)) return false;
  }
  return true;
}

const LETTER = /[\p{L}\p{M}]/u;

// The word as it stands in a lower-case text, where it stands whole (a possessive 's may follow).
function wholeWord(lower: string, word: string): string | null {
  for (let at = lower.indexOf(word); at >= 0; at = lower.indexOf(word, at + 1)) {
    const before = at > 0 ? lower[at - 1] : " ";
    const after = lower[at + word.length] ?? " ";
    if (!LETTER.test(before) && !LETTER.test(after)) return word;
  }
  return null;
}

function emptyEvidence(): Evidence {
  return { messages: 0, months: {} };
}

function count(evidence: Evidence, month: string | null): void {
  evidence.messages++;
  countMonth(evidence.months, month);
}

function mostUsed(forms: Map<string, number>): string {
  let best = "";
  let most = -1;
  for (const [form, times] of forms) if (times > most) [best, most] = [form, times];
  return best;
}

export function createChatFinder(english?: EnglishNames): ChatFinder {
  const texts: string[] = [];
  const months: Array<string | null> = [];
  let units = 0;

  function add(text: string, time: string | null): void {
    if (units + text.length > TEXT_BUDGET) return;
    units += text.length;
    texts.push(text);
    months.push(monthOf(time));
  }

  function checkpoint(): () => void {
    const kept = { length: texts.length, units };
    return () => {
      texts.length = kept.length;
      months.length = kept.length;
      units = kept.units;
    };
  }

  // A lower-case word stands for a name only where nothing says it is an everyday word.
  function lowerCaseName(lower: string): boolean {
    if (lower.length < 2 || COMMON_WORDS.has(lower) || NAMES_THAT_ARE_WORDS.has(lower)) return false;
    const kind = english?.kind(lower);
    return kind === undefined || kind === "name";
  }

  function found(): FoundPerson[] {
    const candidates = new Map<string, Candidate>();
    const candidate = (key: string, script: Script): Candidate => {
      let known = candidates.get(key);
      if (!known) {
        known = { key, script, forms: new Map(), cue: null, named: new Set(), places: 0, pet: false, fiction: 0, tagged: false, capitalised: emptyEvidence(), any: emptyEvidence(), examples: [] };
        candidates.set(key, known);
      }
      return known;
    };

    // Where names stand first, so that a name is counted in the messages before the one that
    // shows it is a name.
    const eastAsian: Candidate[] = [];
    const lowerCase: Candidate[] = [];
    texts.forEach((text, at) => {
      for (const sighting of sightingsIn(text)) note(sighting, at);
    });

    function note(sighting: Sighting, at: number): void {
      const { word, script } = sighting;
      const eastAsianName = script === "chinese" || script === "japanese";
      if (!eastAsianName && !startsUpper(word) && (script !== "latin" || !lowerCaseName(word.toLowerCase()))) return;
      const key = eastAsianName ? word : wordKey(word);
      if (!eastAsianName && COMMON_WORDS.has(key)) return;
      const known = candidate(key, script);
      if (eastAsianName && !eastAsian.includes(known)) eastAsian.push(known);
      if (script === "latin" && !startsUpper(word) && !lowerCase.includes(known)) lowerCase.push(known);
      switch (sighting.as) {
        case "cue":
          known.cue ??= sighting.cue;
          known.named.add(at);
          break;
        case "marked":
          if (sighting.cue) known.cue ??= sighting.cue;
          known.named.add(at);
          break;
        case "address":
        case "personal":
          known.named.add(at);
          break;
        case "pet":
          known.pet = true;
          break;
        case "place":
          known.places++;
          break;
      }
    }

    // Every mention, per message: each capitalised word, and the names the user typed in lower
    // case wherever they stand. A name the user capitalises is counted where it is capitalised
    // (Cyrillic names always): reading every word of every message costs more than the rest.
    texts.forEach((text, at) => {
      const month = months[at];
      const seen = new Map<Candidate, boolean>();
      for (const match of text.matchAll(CAPITAL_WORD)) {
        const word = match[0];
        const key = wordKey(word);
        if (COMMON_WORDS.has(key)) continue;
        const known = candidates.get(key) ?? candidate(key, isCyrillicWord(word) ? "cyrillic" : "latin");
        const inside = !sentenceStart(text, match.index);
        known.forms.set(word, (known.forms.get(word) ?? 0) + 1);
        seen.set(known, (seen.get(known) ?? false) || inside);
      }
      if (lowerCase.length > 0) {
        const lower = text.toLowerCase();
        for (const known of lowerCase) {
          const form = !seen.has(known) && wholeWord(lower, known.key);
          if (form) known.forms.set(form, (known.forms.get(form) ?? 0) + 1);
          if (form) seen.set(known, false);
        }
      }
      for (const known of eastAsian) if (text.includes(known.key)) seen.set(known, true);
      const fiction = seen.size > 0 && aboutFiction(text);
      for (const [known, inside] of seen) {
        count(known.any, month);
        if (inside || known.named.has(at)) {
          count(known.capitalised, month);
          if (inside && known.examples.length < TAGGER_MESSAGES_PER_WORD) known.examples.push(at);
        }
        if (fiction) known.fiction++;
      }
    });

    if (english) askTagger(english, candidates);

    const people: FoundPerson[] = [];
    for (const known of candidates.values()) {
      const person = decide(known);
      if (person) people.push(person);
    }
    return people.sort((a, b) => b.messages - a.messages || (a.name ?? "").localeCompare(b.name ?? ""));
  }

  // Capitalised words that stand in two messages with nothing else to say what they are: the
  // tagger reads a few of the messages they stand in.
  function askTagger(english: EnglishNames, candidates: Map<string, Candidate>): void {
    const unexplained = [...candidates.values()]
      .filter((known) => known.script === "latin" && known.named.size === 0 && known.capitalised.messages >= 2 && english.kind(known.key) === undefined)
      .sort((a, b) => b.capitalised.messages - a.capitalised.messages)
      .slice(0, TAGGER_WORDS);
    for (const known of unexplained) {
      for (const at of known.examples) {
        const text = texts[at];
        const from = Math.max(0, text.toLowerCase().indexOf(known.key) - TAGGER_UNITS / 2);
        const people = english.people(text.slice(from, from + TAGGER_UNITS));
        if (people.some((person) => person.split(/\s+/).some((word) => wordKey(word.replace(/\P{L}+$/u, "")) === known.key))) {
          known.tagged = true;
          break;
        }
      }
    }
  }

  function notAPerson(known: Candidate): boolean {
    const { key } = known;
    if (known.pet || ASSISTANT_NAMES.has(key) || FICTIONAL_NAMES.has(key)) return true;
    if (known.script === "cyrillic") return CYRILLIC_NOT_PEOPLE.has(key) || CYRILLIC_COURTESY.has(key);
    if (known.script !== "latin") return false;
    const kind = english?.kind(key);
    if (known.cue) return false;
    return MONTHS.has(key) || WEEKDAYS.has(key) || kind === "month" || kind === "weekday" || kind === "place";
  }

  function decide(known: Candidate): FoundPerson | null {
    if (notAPerson(known)) return null;
    const latin = known.script === "latin";
    // A name that is also a word counts only where a capital or its place makes it a name.
    const wordToo = latin && (NAMES_THAT_ARE_WORDS.has(known.key) || english?.kind(known.key) === "word");
    const evidence = wordToo || known.script === "cyrillic" ? known.capitalised : known.any;
    if (evidence.messages === 0) return null;
    if (!known.cue) {
      if (evidence.messages < 2) return null;
      const writtenAsName = known.capitalised.messages > 0;
      if (known.places > 0 && known.places >= known.named.size) return null;
      if (2 * known.fiction > evidence.messages) return null;
      const person =
        known.named.size > 0 ||
        known.tagged ||
        (latin && writtenAsName && english?.kind(known.key) === "name") ||
        (known.script === "cyrillic" && writtenAsName);
      if (!person) return null;
    }
    return { source: "chatgpt", name: shown(known), messages: evidence.messages, months: evidence.months, cue: known.cue };
  }

  function shown(known: Candidate): string {
    if (known.script === "chinese" || known.script === "japanese") return known.key;
    if (known.script === "cyrillic") {
      const nominatives = new Map<string, number>();
      for (const [form, times] of known.forms) {
        const nominative = cyrillicNominative(form);
        nominatives.set(nominative, (nominatives.get(nominative) ?? 0) + times);
      }
      return mostUsed(nominatives);
    }
    const capitalised = new Map([...known.forms].filter(([form]) => startsUpper(form)));
    return shownLatin(mostUsed(capitalised.size > 0 ? capitalised : known.forms));
  }

  return { add, checkpoint, found };
}
