// The block of confirmed people that opens each message's digest: who they are to the user and
// what the vault counts of them, with the comparison already made, since a small local model
// does arithmetic badly. Suggestions never reach it: only people the user confirmed.

import { presentMonth, readMonths, trend } from "../../core/monthCounts";
import { personReferences, roleLabel, sourceKindLabel, type PersonRecord, type PersonReference } from "../../core/snapshot";
import { cutWhole } from "../../core/textBounds";
import { mentionsOf } from "../../core/peopleFinder/mentions";

export const DIGEST_PEOPLE = 8;
const LINE_UNITS = 600;

export const peopleDigestHead = "People you confirmed (counts of what you sent and wrote, not of time together):";

function latestEvidence(person: PersonRecord, now: Date): number {
  const present = presentMonth(now);
  let latest = -Infinity;
  for (const reference of personReferences(person)) {
    for (const { order } of readMonths(reference.months)) if (order <= present && order > latest) latest = order;
  }
  return latest;
}

function referenceLine(reference: PersonReference, now: Date): string {
  const what = reference.counts === "sent" ? "messages you sent" : "your messages that mention them";
  const counted = `${sourceKindLabel(reference.sourceKind) || "Other"}, ${what}: ${reference.evidenceCount}`;
  if (readMonths(reference.months).length === 0) return counted;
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

// At most eight: those the message names first, then those with the most recent evidence.
export function peopleDigest(people: readonly PersonRecord[], message: string, now: Date): string[] {
  const confirmed = people.filter((person) => person.userConfirmed === true && typeof person.displayName === "string" && person.displayName.trim() !== "");
  if (confirmed.length === 0) return [];
  const asked = [{ text: message, time: null }];
  const ranked = confirmed
    .map((person, at) => ({ person, at, named: message !== "" && mentionsOf(person.displayName, asked).messages > 0, latest: latestEvidence(person, now) }))
    .sort((a, b) => Number(b.named) - Number(a.named) || b.latest - a.latest || a.at - b.at)
    .slice(0, DIGEST_PEOPLE);
  return [peopleDigestHead, ...ranked.map(({ person }) => personLine(person, now))];
}
