// A person's working read, written by rule from the counts the vault holds: what each count
// counts, over which months, and how the latest months compare. Never a guess at feelings and
// never model text, so it stays true of the evidence it is written from.

import { monthSpan, trend } from "./monthCounts";
import type { PersonReference } from "./snapshot";
import { evidenceWords } from "./evidenceKinds";
import { groupedNumber, monthName } from "./format";

function monthText(order: number): string {
  const year = Math.floor(order / 12);
  return monthName(year, order - year * 12 + 1, "short");
}

export function spanText(months: unknown): string {
  const span = monthSpan(months);
  if (!span) return "";
  return span.first === span.last ? monthText(span.first) : `${monthText(span.first)} – ${monthText(span.last)}`;
}

export function trendText(months: unknown, now: Date): string {
  const { last, before, direction } = trend(months, now);
  return `last 3 months ${groupedNumber(last)}, the 3 before ${groupedNumber(before)}: ${direction}`;
}

// One reference in words: "1,204 messages you sent (Mar 2021 – Jan 2025; last 3 months 150,
// the 3 before 83: up)".
export function evidenceText(reference: PersonReference, now: Date): string {
  const counted = evidenceWords(reference.counts).read(reference.evidenceCount);
  const span = spanText(reference.months);
  return span === "" ? counted : `${counted} (${span}; ${trendText(reference.months, now)})`;
}

export function workingRead(references: readonly PersonReference[], now: Date): string {
  // A stored reference may be of any shape; only one that counts something is read.
  const counted = references.filter((reference) => typeof reference === "object" && reference !== null && Number(reference.evidenceCount) > 0);
  if (counted.length === 0) {
    return "No evidence is kept for this person yet: Lioro knows only the name and relationship you gave.";
  }
  const lines = counted.map((reference) => `${reference.label}: ${evidenceText(reference, now)}.`);
  return ["These are counts of what you sent and wrote, not of time spent together.", ...lines].join(" ");
}
