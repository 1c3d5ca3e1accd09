// The block of confirmed people that opens each message's digest: who they are to the user and
// what the vault counts of them, with the comparison already made, since a small local model
// does arithmetic badly. Suggestions never reach it: only people the user confirmed.

import { evidenceWords } from "../../core/evidenceKinds";
import { monthOrder, presentMonth, trend } from "../../core/monthCounts";
import { personReferences, roleLabel, sourceKindLabel, type PersonRecord, type PersonReference } from "../../core/snapshot";
import { cutWhole } from "../../core/textBounds";
import { namesIn } from "../../core/peopleFinder/mentions";

export const DIGEST_PEOPLE = 8;
const LINE_UNITS = 600;

export const peopleDigestHead = "People you confirmed (counts of what you sent and wrote, not of time together):";

// The people come restored from the vault, their months in time order: the latest month not
// after the present is found from the end, in a step or two, where reading all of a thousand
// people's three years took tens of milliseconds a message.
// The restored months stay the same objects until the vault changes, so each is read once.
const latestOfMonths = new WeakMap<object, { present: number; latest: number }>();

function latestMonth(months: Record<string, number>, present: number): number {
  const known = latestOfMonths.get(months);
  if (known?.present === present) return known.latest;
  let latest = -Infinity;
  const keys = Object.keys(months);
  for (let at = keys.length - 1; at >= 0; at--) {
    const key = keys[at];
    const order = monthOrder(key);
    if (order === null || order > present || !(months[key] > 0)) continue;
    latest = order;
    break;
  }
  latestOfMonths.set(months, { present, latest });
  return latest;
}

function latestEvidence(person: PersonRecord, present: number): number {
  let latest = -Infinity;
  for (const reference of personReferences(person)) {
    if (reference.months) latest = Math.max(latest, latestMonth(reference.months, present));
  }
  return latest;
}

function referenceLine(reference: PersonReference, now: Date): string {
  const what = evidenceWords(reference.counts).digest;
  const counted = `${sourceKindLabel(reference.sourceKind) || "Other"}, ${what}: ${reference.evidenceCount}`;
  if (Object.keys(reference.months ?? {}).length === 0) return counted;
  const { last, before, direction } = trend(reference.months, now);
  return `${counted} (last 3 months ${last}, the 3 before ${before}: ${direction})`;
}

function personLine(person: PersonRecord, now: Date): string {
  const role = roleLabel(person.role);
  const head = role === "" ? person.displayName : `${person.displayName} (${role})`;
  const references = personReferences(person).filter((reference) => Number.isFinite(reference.evidenceCount));
  const evidence = references.length === 0 ? "no counts kept" : references.map((reference) => referenceLine(reference, now)).join("; ");
  return cutWhole(`- ${head}: ${evidence}`, LINE_UNITS);
}

interface Ranked {
  person: PersonRecord;
  named: boolean;
  latest: number;
  at: number;
}

function before(a: Ranked, b: Ranked): boolean {
  return a.named !== b.named ? a.named : a.latest !== b.latest ? a.latest > b.latest : a.at < b.at;
}

// At most eight: those the message names first, then those with the most recent evidence. One
// pass keeps the best eight in order, where sorting a thousand people cost more than the rest.
export function peopleDigest(people: readonly PersonRecord[], message: string, now: Date): string[] {
  const named = message === "" ? () => false : namesIn(message);
  const present = presentMonth(now);
  const best: Ranked[] = [];
  people.forEach((person, at) => {
    if (person.userConfirmed !== true || typeof person.displayName !== "string" || person.displayName.trim() === "") return;
    const one = { person, at, named: named(person.displayName), latest: latestEvidence(person, present) };
    if (best.length === DIGEST_PEOPLE && !before(one, best[DIGEST_PEOPLE - 1])) return;
    let place = best.length;
    while (place > 0 && before(one, best[place - 1])) place--;
    best.splice(place, 0, one);
    if (best.length > DIGEST_PEOPLE) best.pop();
  });
  if (best.length === 0) return [];
  return [peopleDigestHead, ...best.map(({ person }) => personLine(person, now))];
}
