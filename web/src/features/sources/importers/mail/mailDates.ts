// The two kinds of date mail carries: the Date header ("Thu, 17 Dec 2026 21:08:56 +0000") and
// an mbox separator's asctime ("Thu Dec 17 21:09:03 2026", Takeout's "Thu Oct 11 17:55:17
// +0000 2018"). Read here rather than by Date.parse, whose reading of these forms differs
// between engines (comments such as "(PDT)", zone names, two-digit years).

const MONTHS = ["jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"];

// RFC 5322's obsolete zone names; any other name is read as UTC, as the RFC says of them.
const ZONES: Record<string, number> = { ut: 0, utc: 0, gmt: 0, z: 0, est: -300, edt: -240, cst: -360, cdt: -300, mst: -420, mdt: -360, pst: -480, pdt: -420 };

const HEADER_DATE =
  /^\s*(?:[A-Za-z]+,?\s*)?(\d{1,2})[\s-]+([A-Za-z]{3})[A-Za-z]*\.?[\s-]+(\d{2,4})\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([+-]\d{4}|[A-Za-z]{1,5})?/;

// The separator: "From ", a sender (an address, "-", "MAILER-DAEMON", a Takeout number…), then
// an asctime date. Only a date-shaped line parts two messages: a body line that merely begins
// with "From " does not.
const SEPARATOR =
  /^From (?:"[^"\r\n]*"\S*|\S*)[ \t]+(?:Mon|Tue|Wed|Thu|Fri|Sat|Sun),?[ \t]+(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)[ \t]+(\d{1,2})[ \t]+(\d{1,2}):(\d{2})(?::(\d{2}))?[ \t]+(?:([A-Za-z]{1,5}|[+-]\d{4})[ \t]+)?(\d{4})(?:[ \t]+([+-]\d{4}|[A-Za-z]{1,5}))?[ \t]*\r?\n?$/;

function zoneMinutes(zone: string | undefined): number {
  if (zone === undefined) return 0;
  if (zone[0] === "+" || zone[0] === "-") {
    const minutes = Number(zone.slice(1, 3)) * 60 + Number(zone.slice(3, 5));
    return zone[0] === "-" ? -minutes : minutes;
  }
  return ZONES[zone.toLowerCase()] ?? 0;
}

function timeOf(year: number, month: number, day: number, hours: number, minutes: number, seconds: number, zone: string | undefined): number | null {
  if (month < 0 || day < 1 || day > 31 || hours > 23 || minutes > 59 || seconds > 60) return null;
  const ms = Date.UTC(year, month, day, hours, minutes, Math.min(seconds, 59)) - zoneMinutes(zone) * 60_000;
  return Number.isNaN(ms) ? null : ms;
}

// Milliseconds since 1970, or null where the header holds no date this can read.
export function headerTime(value: string): number | null {
  const parts = HEADER_DATE.exec(value);
  if (parts === null) return null;
  let year = Number(parts[3]);
  // Two-digit years as RFC 5322 reads them; three digits add 1900.
  if (parts[3].length === 2) year += year < 50 ? 2000 : 1900;
  else if (parts[3].length === 3) year += 1900;
  return timeOf(year, MONTHS.indexOf(parts[2].toLowerCase()), Number(parts[1]), Number(parts[4]), Number(parts[5]), Number(parts[6] ?? 0), parts[7]);
}

// The separator's time, or undefined where the line is no separator. A separator without a zone
// was written in UTC by most programs, and is read so.
export function separatorTime(line: string): number | null | undefined {
  const parts = SEPARATOR.exec(line);
  if (parts === null) return undefined;
  const [, month, day, hours, minutes, seconds, zoneBefore, year, zoneAfter] = parts;
  return timeOf(Number(year), MONTHS.indexOf(month.toLowerCase()), Number(day), Number(hours), Number(minutes), Number(seconds ?? 0), zoneBefore ?? zoneAfter);
}
