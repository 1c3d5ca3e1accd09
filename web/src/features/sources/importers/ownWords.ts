// What points at someone or something outside the user's own words, wherever the words come
// from: links, e-mail addresses and the numbers that identify (phone, card and account numbers,
// ids). Each reader applies these after its own markup is gone.

// What may stand before a link or an address is named, rather than asked of a word boundary:
// Discord's italic and underline marks are word characters, and "_https://…_" is still a link.
// That character is matched and put back ($1), not looked behind for: the app's engine runs a
// pattern with a lookbehind several times slower. Every open-ended run starts only where such
// a run may start, so a long text without spaces costs time in step with its length, not its
// square.
const LINK = /(^|[^a-z])<?(?:[a-z][a-z0-9+.-]{0,31}:\/\/|www\.|(?:discord(?:app)?\.com\/invite|discord\.gg)\/)[^\s>]*>?/gi;
// "@alice@example.com" is a mention of an address: the "@" before it does not make it a word.
const EMAIL = /(^|[\s@<>()[\]])[^\s@<>()[\]]+@[^\s@<>()[\]]+\.[^\s@<>()[\]]+/g;
const IBAN = /(^|[^a-z0-9])([a-z]{2}\d{2}(?: ?[a-z0-9]{4}){2,7}(?: ?[a-z0-9]{1,3})?)(?![a-z0-9])/gi;
const DIGIT_GROUPS = /(^|[^\w+])(\+?\(?\d{1,8}\)?(?:[ .-]{1,2}\(?\d{1,8}\)?){1,7})/g;
const LONG_DIGITS = /\d{6,}/g;
const ANY_DIGIT = /\d/;

// Fewer digits than the shortest phone number are a count, a score or a price.
const GROUPED_NUMBER_DIGITS = 7;
// Dates and spans of years are written in groups too, and say nothing of anyone.
const DATE = /^(?:\d{1,2}([./-])\d{1,2}\1\d{2,4}|\d{4}([./-])\d{1,2}\2\d{1,2}|(?:19|20)\d{2} ?[-/] ?(?:19|20)\d{2})$/;

function digitCount(text: string): number {
  let count = 0;
  for (let at = 0; at < text.length; at++) {
    const unit = text.charCodeAt(at);
    if (unit >= 0x30 && unit <= 0x39) count++;
  }
  return count;
}

function withoutGroupedNumber(whole: string, before: string, found: string): string {
  return digitCount(found) < GROUPED_NUMBER_DIGITS || DATE.test(found) ? whole : `${before} `;
}

function withoutIban(whole: string, before: string, found: string): string {
  return isIban(found) ? `${before} ` : whole;
}

// An IBAN carries its own check: moved in front of its country, its letters as numbers 10 to 35,
// it leaves 1 after division by 97. Words that happen to look like one fail it.
function isIban(found: string): boolean {
  const compact = found.replace(/ /g, "").toUpperCase();
  if (compact.length < 15 || compact.length > 34 || digitCount(compact) < 8) return false;
  const moved = compact.slice(4) + compact.slice(0, 4);
  let rest = 0;
  for (const character of moved) {
    const value = parseInt(character, 36);
    rest = (value < 10 ? rest * 10 + value : rest * 100 + value) % 97;
  }
  return rest === 1;
}

// Links and invites, with or without a scheme, or in angle brackets.
export function withoutLinks(text: string): string {
  return text.replace(LINK, "$1 ");
}

export function withoutAddresses(text: string): string {
  return text.replace(EMAIL, "$1 ");
}

// Account numbers (IBANs), numbers written in groups (phone and card numbers), long digit runs
// (ids); only where there is a digit to find.
export function withoutNumbers(text: string): string {
  if (!ANY_DIGIT.test(text)) return text;
  return text.replace(IBAN, withoutIban).replace(DIGIT_GROUPS, withoutGroupedNumber).replace(LONG_DIGITS, " ");
}
