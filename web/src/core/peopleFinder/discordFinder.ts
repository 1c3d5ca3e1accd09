// Counts the user's sent messages in each one-to-one direct message of a Discord package: a
// conversation with exactly one other person, whose name the package keeps only where the
// reader never looks. A name is offered only where the user's own lines address someone by one
// name at least three times ("hey Maya", "thanks Maya", "Maya, …"); otherwise the user names the
// conversation.

import { countMonth, monthOf, type FoundPerson, type MonthCounts } from "./foundPeople";
import { COMMON_WORDS, NAMES_THAT_ARE_WORDS, shownLatin, startsUpper } from "./nameWords";

export interface DiscordFinder {
  // One sent message of a one-to-one conversation, its text cleaned of mentions and links.
  add(conversation: string, text: string, time: string | null): void;
  found(): FoundPerson[];
}

const ADDRESSINGS = 3;
const NAME = String.raw`(\p{L}[\p{L}\p{M}]*)(?![\p{L}\p{M}'’])`;
// The character before a greeting is matched rather than looked behind for: the app's engine
// runs a pattern with a lookbehind several times slower, and this one reads every message.
const GREETED = new RegExp(
  String.raw`(?:^|[^\p{L}])(?:hey|heya|hi|hiya|hello|yo|thanks|thank\s+you|thx|ty|night|good\s+night|morning|good\s+morning|bye|love\s+you|miss\s+you|happy\s+birthday|congrats|sorry)\s*,?\s+${NAME}`,
  "giu",
);
const LINE_OPENING = new RegExp(String.raw`(?:^|\n)\s*${NAME}\s*,`, "gu");
// Most messages greet no one: a plain pattern over the greeting words, which the app's engine
// runs far faster than one over every letter of Unicode, says whether to look closer.
const MAY_GREET = /(?:hey|hi|hello|yo|than|thx|ty|night|morning|bye|love|miss|birthday|congrats|sorry)/i;

interface Conversation {
  messages: number;
  months: MonthCounts;
  addressed: Map<string, { times: number; shown: string }>;
}

function addressedName(word: string): string | null {
  const lower = word.toLowerCase();
  if (lower.length < 2 || COMMON_WORDS.has(lower)) return null;
  if (!startsUpper(word) && NAMES_THAT_ARE_WORDS.has(lower)) return null;
  return lower;
}

export function createDiscordFinder(): DiscordFinder {
  const conversations = new Map<string, Conversation>();

  return {
    add(conversation, text, time) {
      let known = conversations.get(conversation);
      if (!known) conversations.set(conversation, (known = { messages: 0, months: {}, addressed: new Map() }));
      known.messages++;
      countMonth(known.months, monthOf(time));
      const names = new Map<string, string>();
      const patterns = [...(MAY_GREET.test(text) ? [GREETED] : []), ...(text.includes(",") ? [LINE_OPENING] : [])];
      for (const pattern of patterns) {
        for (const [, word] of text.matchAll(pattern)) {
          const key = addressedName(word);
          if (key && !names.has(key)) names.set(key, word);
        }
      }
      for (const [key, word] of names) {
        const tally = known.addressed.get(key) ?? { times: 0, shown: word };
        tally.times++;
        if (startsUpper(word)) tally.shown = word;
        known.addressed.set(key, tally);
      }
    },
    found() {
      return [...conversations].map(([conversation, known]) => {
        const person: FoundPerson = { source: "discord", name: nameOf(known), messages: known.messages, months: known.months, cue: null };
        // Read where it is keyed, and never written out: JSON and the worker's message both pass
        // over a property that is not enumerable, so a forgotten step cannot carry the id away.
        Object.defineProperty(person, "conversation", { value: conversation, enumerable: false });
        return person;
      });
    },
  };
}

// The one name addressed most, at least three times and more often than any other.
function nameOf(known: Conversation): string | null {
  const ranked = [...known.addressed.values()].sort((a, b) => b.times - a.times);
  const [first, second] = ranked;
  if (!first || first.times < ADDRESSINGS || (second && second.times === first.times)) return null;
  return /\p{Script=Latin}/u.test(first.shown) ? shownLatin(first.shown) : first.shown;
}
