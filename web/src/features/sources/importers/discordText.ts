// What is left of a Discord message once everything that names or points at someone or
// something outside the user's own words is gone, and when it was sent.

// Quoted lines are someone else's words; a block quote (">>> ") runs to the end of the message.
const QUOTED_LINE = /^ {0,3}> /;
const BLOCK_QUOTE = /^ {0,3}>>> /;

// In this order: a masked link keeps its words; then links and invites (with or without a
// scheme, or in angle brackets), markup that carries an id (mentions, roles, channels, slash
// commands, time tags), custom emoji down to their names, e-mail addresses, account numbers
// (IBANs), numbers written in groups (phone and card numbers), long digit runs (ids).
// What may stand before a link or an address is named, rather than asked of a word boundary:
// Discord's italic and underline marks are word characters, and "_https://…_" is still a link.
// That character is matched and put back ($1), not looked behind for: the app's engine runs a
// pattern with a lookbehind several times slower. Every open-ended run starts only where such
// a run may start, so a long message without spaces costs time in step with its length, not
// its square.
const MASKED_LINK = /\[([^\]\n]{0,256})\]\(\s*<?[a-z][a-z0-9+.-]{0,31}:[^)\s]*>?\s*\)/gi;
const LINK = /(^|[^a-z])<?(?:[a-z][a-z0-9+.-]{0,31}:\/\/|www\.|(?:discord(?:app)?\.com\/invite|discord\.gg)\/)[^\s>]*>?/gi;
const ID_MARKUP = /<(?:@[!&]?|#|\/[^<>:\n]{1,100}:|t:-?)\d+(?::[a-zA-Z])?>/g;
const CUSTOM_EMOJI = /<a?(:[A-Za-z0-9_~]{1,64}:)\d+>/g;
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

// The three rules for numbers, only where there is a digit left to find.
function withoutNumbers(text: string): string {
  if (!ANY_DIGIT.test(text)) return text;
  return text.replace(IBAN, withoutIban).replace(DIGIT_GROUPS, withoutGroupedNumber).replace(LONG_DIGITS, " ");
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

export function cleanDiscordText(contents: unknown): string {
  if (typeof contents !== "string") return "";
  const kept: string[] = [];
  for (const line of contents.split(/\r\n|\r|\n/)) {
    if (BLOCK_QUOTE.test(line)) break;
    if (!QUOTED_LINE.test(line)) kept.push(line);
  }
  return withoutNumbers(
    kept
      .join("\n")
      .replace(MASKED_LINK, "$1")
      .replace(LINK, "$1 ")
      .replace(ID_MARKUP, " ")
      .replace(CUSTOM_EMOJI, "$1")
      .replace(EMAIL, "$1 "),
  );
}

// "2022-09-09 00:14:25" (JSON, UTC without saying so) or "2020-08-25 22:54:05.726000+00:00"
// (CSV). Read here rather than by Date.parse, which takes a time without an offset as local.
const TIMESTAMP =
  /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,9}))?(?:Z|([+-])(\d{2}):?(\d{2}))?$/;

export function discordTime(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const parts = TIMESTAMP.exec(value.trim());
  if (!parts) return null;
  const [year, month, day, hours, minutes, seconds] = parts.slice(1, 7).map(Number);
  const millis = Number((parts[7] ?? "").padEnd(3, "0").slice(0, 3));
  const offset = parts[8] ? (parts[8] === "-" ? -1 : 1) * (Number(parts[9]) * 60 + Number(parts[10])) : 0;
  const ms = Date.UTC(year, month - 1, day, hours, minutes, seconds, millis) - offset * 60_000;
  const date = new Date(ms);
  // Date.UTC rolls 2024-02-30 over into March; such a date is not one Discord wrote.
  const back = new Date(Date.UTC(year, month - 1, day, hours, minutes, seconds));
  const exact =
    back.getUTCFullYear() === year && back.getUTCMonth() === month - 1 && back.getUTCDate() === day && back.getUTCHours() === hours;
  if (!exact || minutes > 59 || seconds > 59 || Number.isNaN(ms)) return null;
  return date.toISOString();
}
