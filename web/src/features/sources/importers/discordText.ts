// What is left of a Discord message once everything that names or points at someone or
// something outside the user's own words is gone, and when it was sent.

import { withoutAddresses, withoutLinks, withoutNumbers } from "./ownWords";

// Quoted lines are someone else's words; a block quote (">>> ") runs to the end of the message.
const QUOTED_LINE = /^ {0,3}> /;
const BLOCK_QUOTE = /^ {0,3}>>> /;

// In this order: a masked link keeps its words; then links, markup that carries an id (mentions,
// roles, channels, slash commands, time tags), custom emoji down to their names, e-mail
// addresses, and the numbers that identify (ownWords.ts).
const MASKED_LINK = /\[([^\]\n]{0,256})\]\(\s*<?[a-z][a-z0-9+.-]{0,31}:[^)\s]*>?\s*\)/gi;
const ID_MARKUP = /<(?:@[!&]?|#|\/[^<>:\n]{1,100}:|t:-?)\d+(?::[a-zA-Z])?>/g;
const CUSTOM_EMOJI = /<a?(:[A-Za-z0-9_~]{1,64}:)\d+>/g;

export function cleanDiscordText(contents: unknown): string {
  if (typeof contents !== "string") return "";
  const kept: string[] = [];
  for (const line of contents.split(/\r\n|\r|\n/)) {
    if (BLOCK_QUOTE.test(line)) break;
    if (!QUOTED_LINE.test(line)) kept.push(line);
  }
  const unmasked = withoutLinks(kept.join("\n").replace(MASKED_LINK, "$1"));
  return withoutNumbers(withoutAddresses(unmasked.replace(ID_MARKUP, " ").replace(CUSTOM_EMOJI, "$1")));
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
