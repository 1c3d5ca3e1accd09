// A calendar file cut into the pieces read one by one: its zones, its events, and the address
// the calendar belongs to where the file names it. One malformed line makes a whole-file parse
// fail, so each piece is parsed on its own and a broken one costs only itself.

export interface CalendarParts {
  zones: string[]; // each VTIMEZONE's text
  events: string[]; // each VEVENT's text
  ownAddress: string | null; // lower-cased
  broken: number; // events and zones cut off before their end
}

const LINE_BREAK = /\r\n|\n|\r/;
const CONTINUATION = /^[ \t]/;
const PIECE = /^(BEGIN|END):(VEVENT|VTIMEZONE|VTODO|VJOURNAL|VFREEBUSY|VAVAILABILITY|VCALENDAR)\s*$/i;
const CALENDAR_NAME = /^X-WR-CALNAME(?:;[^:]*)?:(.*)$/i;
const MAILTO = /^mailto:/i;
const ADDRESS = /^[^\s@]+@[^\s@]+$/;

// The address a cal-address or a calendar's name gives, lower-cased, or null when it is none.
export function addressIn(value: string): string | null {
  const address = value.trim().replace(MAILTO, "").toLowerCase();
  return ADDRESS.test(address) ? address : null;
}

export function calendarParts(text: string): CalendarParts {
  const parts: CalendarParts = { zones: [], events: [], ownAddress: null, broken: 0 };
  const lines = text.replace(/^\uFEFF/, "").split(LINE_BREAK);
  let open: { name: string; lines: string[] } | null = null;
  for (let at = 0; at < lines.length; at++) {
    const line = lines[at];
    if (line === "") continue;
    const edge = CONTINUATION.test(line) ? null : PIECE.exec(line);
    const name = edge?.[2].toUpperCase();
    if (open !== null) {
      if (edge === null || (edge[1].toUpperCase() === "END" && name !== open.name && name !== "VCALENDAR")) {
        open.lines.push(line);
        continue;
      }
      if (edge[1].toUpperCase() === "END" && name === open.name) {
        open.lines.push(line);
        (open.name === "VEVENT" ? parts.events : parts.zones).push(open.lines.join("\r\n"));
        open = null;
        continue;
      }
      // Another piece begins, or the calendar ends, before this one did.
      parts.broken++;
      open = null;
    }
    if (edge !== null && edge[1].toUpperCase() === "BEGIN" && (name === "VEVENT" || name === "VTIMEZONE")) {
      open = { name, lines: [line] };
      continue;
    }
    const calendarName = edge === null ? CALENDAR_NAME.exec(line) : null;
    if (calendarName !== null && parts.ownAddress === null) {
      let value = calendarName[1];
      while (at + 1 < lines.length && CONTINUATION.test(lines[at + 1])) value += lines[++at].slice(1);
      parts.ownAddress = addressIn(value);
    }
  }
  if (open !== null) parts.broken++;
  return parts;
}
