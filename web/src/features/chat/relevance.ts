// Which local documents a message is about: Okapi BM25 over each document's title and body.
// Words come from Intl.Segmenter, which splits Chinese and Japanese by dictionary where a split
// at spaces would make a whole sentence one word. It costs a microsecond or more per word, so
// it is handed only the runs of scripts written without spaces; a run of any other letters is
// one word already, as the segmenter would find it (5000 documents took 90 s segmented whole).

import type { LocalDocument } from "../../core/snapshot";

// The usual constants: term frequency saturates around k1, and b weighs a long document's words
// down by its length relative to the average.
const K1 = 1.2;
const B = 0.75;

const segmenter = new Intl.Segmenter(undefined, { granularity: "word" });

// Letters, marks and digits, joined across an apostrophe as in "world's".
const WORD_RUN = /[\p{L}\p{M}\p{N}]+(?:['’][\p{L}\p{M}\p{N}]+)*/gu;
const UNSPACED_SCRIPT = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Thai}\p{Script=Lao}\p{Script=Khmer}\p{Script=Myanmar}]/u;

// Case and compatibility forms folded, so "Café", "café" and a full-width "ｃａｆé" meet.
export function terms(text: string): string[] {
  const found: string[] = [];
  const folded = text.normalize("NFKC").toLowerCase();
  const mixed = UNSPACED_SCRIPT.test(folded);
  for (const [run] of folded.matchAll(WORD_RUN)) {
    if (!mixed || !UNSPACED_SCRIPT.test(run)) {
      found.push(run);
      continue;
    }
    for (const piece of segmenter.segment(run)) {
      if (piece.isWordLike) found.push(piece.segment);
    }
  }
  return found;
}

interface Postings {
  documents: number[];
  counts: number[];
}

export interface RelevanceIndex {
  lengths: Float64Array;
  averageLength: number;
  postings: Map<string, Postings>;
}

export function buildRelevanceIndex(documents: readonly LocalDocument[]): RelevanceIndex {
  const lengths = new Float64Array(documents.length);
  const postings = new Map<string, Postings>();
  let total = 0;
  documents.forEach((document, index) => {
    const words = terms(`${document.title}\n${document.body}`);
    lengths[index] = words.length;
    total += words.length;
    const counts = new Map<string, number>();
    for (const word of words) counts.set(word, (counts.get(word) ?? 0) + 1);
    for (const [word, count] of counts) {
      let list = postings.get(word);
      if (!list) postings.set(word, (list = { documents: [], counts: [] }));
      list.documents.push(index);
      list.counts.push(count);
    }
  });
  return { lengths, averageLength: documents.length > 0 ? total / documents.length : 0, postings };
}

/**
 * The documents' indices in the order a digest takes them: those that share a term with the
 * message, best first (ties in snapshot order), then the rest in snapshot order. A message
 * that shares no term leaves the snapshot's order as it is.
 */
export function rankByRelevance(index: RelevanceIndex, message: string): number[] {
  const count = index.lengths.length;
  const scores = new Float64Array(count);
  for (const word of new Set(terms(message))) {
    const list = index.postings.get(word);
    if (!list) continue;
    const n = list.documents.length;
    // The "plus one" form never goes negative, so a word found in most documents still counts.
    const idf = Math.log(1 + (count - n + 0.5) / (n + 0.5));
    for (let i = 0; i < n; i++) {
      const doc = list.documents[i];
      const tf = list.counts[i];
      const norm = K1 * (1 - B + (B * index.lengths[doc]) / index.averageLength);
      scores[doc] += (idf * tf * (K1 + 1)) / (tf + norm);
    }
  }
  const order = Array.from({ length: count }, (_, i) => i);
  // Array sort is stable, so equal scores (and every unmatched document) keep snapshot order.
  return order.sort((a, b) => scores[b] - scores[a]);
}
