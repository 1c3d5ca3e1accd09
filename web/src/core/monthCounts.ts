// Counts per calendar month, as people's evidence keeps them: "YYYY-MM" in the computer's own
// time zone. Months are compared by their place in time, never as text.

import type { MonthCounts } from "./snapshot";

// Three years, the span the rhythm cards keep too.
export const EVIDENCE_MONTHS = 36;

// One bar of a month chart.
export interface MonthCount {
  readonly year: number;
  // 1 to 12.
  readonly month: number;
  readonly count: number;
}

function digitAt(text: string, at: number): number {
  const digit = text.charCodeAt(at) - 0x30;
  return digit >= 0 && digit <= 9 ? digit : -1;
}

// The month's place in time (year × 12 + month − 1) of a key "YYYY-MM" (a year of 4 to 6
// digits, a minus before it for years before 0), or null for a key of any other form. Read by
// its characters: the page reads thousands of keys a message, and a regular expression costs
// a microsecond a key in the app's engine.
export function monthOrder(key: string): number | null {
  const dash = key.length - 3;
  const negative = key.charCodeAt(0) === 0x2d;
  const digits = dash - (negative ? 1 : 0);
  if (digits < 4 || digits > 6 || key.charCodeAt(dash) !== 0x2d) return null;
  const tens = digitAt(key, dash + 1);
  const ones = digitAt(key, dash + 2);
  const month = tens * 10 + ones;
  if (tens < 0 || ones < 0 || month < 1 || month > 12) return null;
  let year = 0;
  for (let at = negative ? 1 : 0; at < dash; at++) {
    const digit = digitAt(key, at);
    if (digit < 0) return null;
    year = year * 10 + digit;
  }
  return (negative ? -year : year) * 12 + month - 1;
}

export function presentMonth(now: Date): number {
  return now.getFullYear() * 12 + now.getMonth();
}

export function monthKeyOf(order: number): string {
  const year = Math.floor(order / 12);
  const digits = String(Math.abs(year)).padStart(4, "0");
  return `${year < 0 ? "-" : ""}${digits}-${String(order - year * 12 + 1).padStart(2, "0")}`;
}

// What a stored value holds of month counts: keys of the month form with whole positive counts,
// in time order. A vault written by hand may hold anything here.
export function readMonths(value: unknown): Array<{ order: number; count: number }> {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return [];
  const months: Array<{ order: number; count: number }> = [];
  for (const [key, count] of Object.entries(value)) {
    const order = monthOrder(key);
    if (order !== null && Number.isSafeInteger(count) && (count as number) > 0) months.push({ order, count: count as number });
  }
  return months.sort((a, b) => a.order - b.order);
}

// The latest three years of evidence, in time order.
export function latestMonths(value: unknown): MonthCounts {
  const kept: MonthCounts = {};
  for (const { order, count } of readMonths(value).slice(-EVIDENCE_MONTHS)) kept[monthKeyOf(order)] = count;
  return kept;
}

export type Direction = "up" | "down" | "steady";

export interface Trend {
  last: number;
  before: number;
  direction: Direction;
}

// The last three months up to the present one, against the three before them: what a small
// local model cannot be trusted to work out for itself.
export function trend(value: unknown, now: Date): Trend {
  const present = presentMonth(now);
  let last = 0;
  let before = 0;
  for (const { order, count } of readMonths(value)) {
    if (order > present - 3 && order <= present) last += count;
    else if (order > present - 6 && order <= present - 3) before += count;
  }
  return { last, before, direction: last > before ? "up" : last < before ? "down" : "steady" };
}

// The first and the last month with evidence, or null when there is none.
export function monthSpan(value: unknown): { first: number; last: number } | null {
  const months = readMonths(value);
  return months.length === 0 ? null : { first: months[0].order, last: months[months.length - 1].order };
}

// Counts by month order (year × 12 + month − 1) as the months of a chart, gaps as zero.
export function calendarMonths(counts: ReadonlyMap<number, number>, now: Date): MonthCount[] {
  const present = now.getFullYear() * 12 + now.getMonth();
  let [earliest, last] = [Infinity, -Infinity];
  for (const order of counts.keys()) {
    if (order <= present) [earliest, last] = [Math.min(earliest, order), Math.max(last, order)];
  }
  if (last === -Infinity) return [];
  const first = Math.max(earliest, last - EVIDENCE_MONTHS + 1);
  const months: MonthCount[] = [];
  for (let order = first; order <= last; order++) {
    const year = Math.floor(order / 12);
    months.push({ year, month: order - year * 12 + 1, count: counts.get(order) ?? 0 });
  }
  return months;
}
