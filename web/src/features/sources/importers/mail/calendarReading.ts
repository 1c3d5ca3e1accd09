// Reduces calendar files to how many events the user had each month of the latest three years
// and whom they met there. Titles, descriptions, places and links are never read: only times,
// statuses and the attendees' names and addresses.

import ICAL from "ical.js";
import { monthKey } from "../../../../core/localMonth";
import { EVIDENCE_MONTHS } from "../../../../core/monthCounts";
import { countMonth } from "../../../../core/peopleFinder/foundPeople";
import type { MonthCounts } from "../../../../core/snapshot";
import { addressIn, calendarParts } from "./calendarParts";
import type { CalendarReading, Correspondent } from "./mailTypes";
import { isRoleAddress } from "./roleAddress";
import { shownName } from "./shownName";

export interface CalendarFile {
  path: string;
  text: string;
}

export interface CalendarOptions {
  now: Date;
  ownAddresses: readonly string[];
}

interface Participant {
  address: string;
  name: string;
}

// One VEVENT, judged once: whether its occurrences count and who was there.
interface CalendarItem {
  component: ICAL.Component;
  start: ICAL.Time;
  counts: boolean;
  people: Participant[];
}

// The events of one UID: the series or single event, and the occurrences it moved or cancelled,
// by the instant they replace. A meeting found in two of the picked calendars is one meeting.
interface Series {
  master: CalendarItem | null;
  exceptions: Map<number, CalendarItem>;
}

interface Met {
  names: Map<string, number>;
  count: number;
  months: MonthCounts;
}

// ical.js's rule iterator steps day by day and cannot skip ahead; an impossible rule (the 31st
// of every February) steps for ever. Each series may look at this many candidate days: a daily
// rule over the whole window needs about 1,100.
const SERIES_CANDIDATES = 20_000;
const DAY_MS = 86_400_000;
// Rooms, equipment and mailing lists are invited like people but are nobody the user met.
const NOT_ATTENDING = new Set(["RESOURCE", "ROOM", "GROUP"]);

function textParameter(property: ICAL.Property, name: string): string {
  const value = property.getParameter(name);
  return typeof value === "string" ? value : "";
}

function judged(component: ICAL.Component, own: ReadonlySet<string>): CalendarItem {
  const start = component.getFirstPropertyValue("dtstart");
  if (!(start instanceof ICAL.Time)) throw new Error("An event without a start");
  // Reading the instant now makes a start in an unreadable zone fail here, with its event.
  start.toJSDate();
  const status = component.getFirstPropertyValue("status");
  let declined = false;
  const people = new Map<string, Participant>();
  for (const property of [...component.getAllProperties("organizer"), ...component.getAllProperties("attendee")]) {
    const value = property.getFirstValue();
    const address = typeof value === "string" ? addressIn(value) : null;
    if (address === null) continue;
    const answer = textParameter(property, "partstat").toUpperCase();
    if (own.has(address)) {
      declined ||= answer === "DECLINED";
      continue;
    }
    if (answer === "DECLINED" || NOT_ATTENDING.has(textParameter(property, "cutype").toUpperCase())) continue;
    const name = shownName(textParameter(property, "cn"));
    if (name !== null && !isRoleAddress(address) && !people.has(address)) people.set(address, { address, name });
  }
  const cancelled = typeof status === "string" && status.trim().toUpperCase() === "CANCELLED";
  return { component, start, counts: !cancelled && !declined, people: [...people.values()] };
}

// Where a series may start its walk: as many whole periods of its rule later as keep it before
// the window. A rule bounded by a count must be walked from its first occurrence, and monthly
// or yearly rules are cheap to walk.
function walkStart(item: CalendarItem, windowStart: Date): ICAL.Time {
  const rules = item.component.getAllProperties("rrule");
  const rule = rules.length === 1 ? rules[0].getFirstValue() : null;
  if (!(rule instanceof ICAL.Recur) || rule.count) return item.start;
  const interval = rule.interval > 0 ? rule.interval : 1;
  const days: Partial<Record<string, number>> = {
    SECONDLY: interval / gcd(interval, 86_400),
    MINUTELY: interval / gcd(interval, 1_440),
    HOURLY: interval / gcd(interval, 24),
    DAILY: interval,
    WEEKLY: 7 * interval,
  };
  const periodDays = days[rule.freq];
  if (periodDays === undefined) return item.start;
  // Two days to spare keep the new start before the window whatever the zones' offsets.
  const daysBefore = Math.floor((windowStart.getTime() - item.start.toJSDate().getTime()) / DAY_MS) - 2;
  const periods = Math.floor(daysBefore / periodDays);
  if (periods <= 0) return item.start;
  const start = item.start.clone();
  start.adjust(periods * periodDays, 0, 0, 0);
  return start;
}

function gcd(a: number, b: number): number {
  return b === 0 ? a : gcd(b, a % b);
}

// Where the series' rule and dates place its occurrences, in order, up to `end`. Throws when the
// series needs more than its share of steps.
function* occurrences(item: CalendarItem, windowStart: Date, end: Date): Generator<ICAL.Time> {
  const expansion = new ICAL.RecurExpansion({ component: item.component, dtstart: walkStart(item, windowStart) });
  let candidates = 0;
  for (const iterator of (expansion as unknown as { ruleIterators: ICAL.RecurIterator[] }).ruleIterators) {
    const check = iterator.check_contracting_rules;
    iterator.check_contracting_rules = function (this: ICAL.RecurIterator) {
      if (++candidates > SERIES_CANDIDATES) throw new Error("A recurrence too long to expand");
      return check.call(this);
    };
  }
  for (let next = expansion.next(); next && next.toJSDate() <= end; next = expansion.next()) yield next;
}

export function readCalendars(files: readonly CalendarFile[], options: CalendarOptions): CalendarReading {
  const end = options.now;
  const windowStart = new Date(end.getFullYear(), end.getMonth() - (EVIDENCE_MONTHS - 1), 1);
  const userAddresses = options.ownAddresses.map((address) => address.trim().toLowerCase());
  const series = new Map<string, Series>();
  let skipped = 0;

  for (const file of files) {
    const parts = calendarParts(file.text);
    skipped += parts.broken;
    const own = new Set(parts.ownAddress === null ? userAddresses : [...userAddresses, parts.ownAddress]);
    // Zones are looked up through each event's parent, so they serve the events of their own
    // file only, whichever order the file gives them in.
    const calendar = new ICAL.Component("vcalendar");
    for (const zone of parts.zones) {
      try {
        calendar.addSubcomponent(new ICAL.Component(ICAL.parse(zone)));
      } catch {
        skipped++;
      }
    }
    for (const text of parts.events) {
      try {
        const item = judged(new ICAL.Component(ICAL.parse(text), calendar), own);
        const uid = item.component.getFirstPropertyValue("uid");
        const key = typeof uid === "string" && uid !== "" ? uid : `\u0000${series.size}`;
        const found = series.get(key) ?? { master: null, exceptions: new Map() };
        series.set(key, found);
        const replaced = item.component.getFirstPropertyValue("recurrence-id");
        if (replaced instanceof ICAL.Time) {
          const instant = replaced.toUnixTime();
          if (!found.exceptions.has(instant)) found.exceptions.set(instant, item);
        } else {
          found.master ??= item;
        }
      } catch {
        skipped++;
      }
    }
  }

  const months: MonthCounts = {};
  const met = new Map<string, Met>();
  let events = 0;
  const count = (start: ICAL.Time, item: CalendarItem) => {
    if (!item.counts) return;
    const instant = start.toJSDate();
    if (instant < windowStart || instant > end) return;
    const month = monthKey(instant);
    countMonth(months, month);
    events++;
    for (const person of item.people) {
      const known = met.get(person.address) ?? { names: new Map(), count: 0, months: {} };
      met.set(person.address, known);
      known.names.set(person.name, (known.names.get(person.name) ?? 0) + 1);
      known.count++;
      countMonth(known.months, month);
    }
  };

  for (const { master, exceptions } of series.values()) {
    if (master !== null) {
      // A series is counted whole or not at all: one that cannot be walked is skipped.
      let found: ICAL.Time[] = [];
      try {
        for (const next of occurrences(master, windowStart, end)) {
          if (!exceptions.has(next.toUnixTime())) found.push(next);
        }
      } catch {
        found = [];
        skipped++;
      }
      for (const start of found) count(start, master);
    }
    // A moved occurrence counts where it moved to, whichever side of the window it came from.
    for (const exception of exceptions.values()) count(exception.start, exception);
  }

  return { months, events, attendees: correspondents(met), skipped };
}

// Everyone met, most met first; each under the name most often given with their address.
function correspondents(met: ReadonlyMap<string, Met>): Correspondent[] {
  const people: Correspondent[] = [];
  for (const [address, known] of met) {
    let name = "";
    let uses = 0;
    for (const [given, times] of known.names) {
      if (times > uses) [name, uses] = [given, times];
    }
    people.push({ address, name, count: known.count, months: known.months });
  }
  return people.sort((a, b) => b.count - a.count);
}
