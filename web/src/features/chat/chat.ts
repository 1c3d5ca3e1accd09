// The companion's own words and the digest of local documents that goes with each message.
// The greeting names the platform, so it lives with the other platform texts.

import type { LocalDocument, PersonRecord } from "../../core/snapshot";
import { cutWhole } from "../../core/textBounds";
import { rankByRelevance, startRelevanceIndex, type RelevanceIndexBuild } from "./relevance";
import { peopleDigest } from "./peopleDigest";

export const DIGEST_DOCUMENTS = 12;
export const DIGEST_UNITS = 10000;
// The back end refuses a context of more UTF-8 bytes than this. Twelve full lines of Chinese
// titles and previews come to about 16,000 bytes, so a unit bound alone would refuse every
// message of such a user.
export const DIGEST_BYTES = 12288;

export const suggestedPrompts: readonly string[] = [
  "Who have I been making more time for?",
  "What patterns show up across my closest people?",
  "Help me plan a thoughtful check-in.",
];

export const texts = {
  noModelReply:
    "The room is ready, but no approved local model is available yet. Your imported context remains encrypted and unused by any remote model.",
} as const;

// The index is built once per list of documents: a snapshot's list is never changed in place,
// and segmenting 5000 bodies costs far more than ranking them for one message.
const indices = new WeakMap<readonly LocalDocument[], RelevanceIndexBuild>();

// A slice of the page's time: a few documents' worth, short enough that a key press or a frame
// waits no longer than it would behind an ordinary task.
const SLICE_MS = 12;

function indexOf(documents: readonly LocalDocument[]): RelevanceIndexBuild {
  let index = indices.get(documents);
  if (!index) indices.set(documents, (index = startRelevanceIndex(documents)));
  return index;
}

let preparing: { documents: readonly LocalDocument[]; done: Promise<void> } | undefined;

/**
 * Builds the word index of `documents` in slices between the page's other work, so the first
 * message after an import or a start ranks at once instead of waiting seconds for it. Settles
 * once the index is whole, or once a newer list has taken this one's place.
 */
export function prepareDigest(documents: readonly LocalDocument[]): Promise<void> {
  if (preparing?.documents === documents) return preparing.done;
  const index = indexOf(documents);
  const done = new Promise<void>((settle) => {
    const slice = () => {
      if (preparing?.documents !== documents) return settle();
      const end = performance.now() + SLICE_MS;
      if (index.addWhile(() => performance.now() < end)) settle();
      else setTimeout(slice, 0);
    };
    setTimeout(slice, 0);
  });
  preparing = { documents, done };
  return done;
}

// The people the user confirmed open the digest; then the documents the message is about lead,
// and a message about none of them gets the first documents in snapshot order. Cut at a whole
// character: half a surrogate pair is not Unicode, and the back end refuses the whole message
// as invalid JSON.
export function contextDigest(
  documents: readonly LocalDocument[],
  message = "",
  people: readonly PersonRecord[] = [],
  now = new Date(),
): string {
  const order = message === "" ? documents.keys() : rankByRelevance(indexOf(documents).finish(), message);
  const lines: string[] = [];
  const block = peopleDigest(people, message, now);
  for (const at of order) {
    if (lines.length === DIGEST_DOCUMENTS) break;
    const doc = documents[at];
    lines.push(`${doc.title}: ${doc.preview}`);
  }
  return cutWhole([...block, ...lines].join("\n"), DIGEST_UNITS, DIGEST_BYTES);
}
