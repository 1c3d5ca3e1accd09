// Which local documents a message is about: Okapi BM25 over each document's title and body,
// split into words as core/words.ts does, without the function words of the text's languages.
// A message's words weigh by their rarity twice, once as BM25 weighs them in each document and
// once more in the message, as a vector-space ranking does: what a question is about ("the
// telescope") is a word of few documents, while the words of its frame ("say", "dit", "言")
// are in many of the user's own messages.

import type { LocalDocument } from "../../core/snapshot";
import { terms } from "../../core/words";
import { contentWords } from "./functionWords";

export { terms };

// The usual constants: term frequency saturates around k1, and b weighs a long document's words
// down by its length relative to the average.
const K1 = 1.2;
const B = 0.75;

interface Postings {
  documents: number[];
  counts: number[];
}

export interface RelevanceIndex {
  everyWord: boolean;
  lengths: Float64Array;
  averageLength: number;
  postings: Map<string, Postings>;
}

// An index built a few documents at a time, so the page can build it between other work.
export interface RelevanceIndexBuild {
  /** Indexes further documents while `more()` holds; true once every document is in. */
  addWhile(more: () => boolean): boolean;
  /** The whole index, indexing first whatever is still missing. */
  finish(): RelevanceIndex;
}

export interface RelevanceOptions {
  /** Plain BM25 over every word, function words too, each weighed by its rarity once: the
   * ranking as it was, kept for the benchmark that measures the two side by side. */
  everyWord?: boolean;
}

const wordsOf = (text: string, everyWord: boolean) => (everyWord ? terms(text) : contentWords(terms(text)));

export function startRelevanceIndex(documents: readonly LocalDocument[], { everyWord = false }: RelevanceOptions = {}): RelevanceIndexBuild {
  const lengths = new Float64Array(documents.length);
  const postings = new Map<string, Postings>();
  let total = 0;
  let next = 0;

  function addWhile(more: () => boolean): boolean {
    for (; next < documents.length && more(); next++) {
      const document = documents[next];
      const found = wordsOf(`${document.title}\n${document.body}`, everyWord);
      lengths[next] = found.length;
      total += found.length;
      const counts = new Map<string, number>();
      for (const word of found) counts.set(word, (counts.get(word) ?? 0) + 1);
      for (const [word, count] of counts) {
        let list = postings.get(word);
        if (!list) postings.set(word, (list = { documents: [], counts: [] }));
        list.documents.push(next);
        list.counts.push(count);
      }
    }
    return next === documents.length;
  }

  let whole: RelevanceIndex | undefined;
  return {
    addWhile,
    finish() {
      addWhile(() => true);
      whole ??= { everyWord, lengths, averageLength: documents.length > 0 ? total / documents.length : 0, postings };
      return whole;
    },
  };
}

/**
 * The documents' indices in the order a digest takes them: those that share a term with the
 * message, best first (ties in snapshot order), then the rest in snapshot order. A message
 * that shares no term leaves the snapshot's order as it is.
 */
export function rankByRelevance(index: RelevanceIndex, message: string): number[] {
  const count = index.lengths.length;
  const scores = new Float64Array(count);
  for (const word of new Set(wordsOf(message, index.everyWord))) {
    const list = index.postings.get(word);
    if (!list) continue;
    const n = list.documents.length;
    // The "plus one" form never goes negative, so a word found in most documents still counts.
    const idf = Math.log(1 + (count - n + 0.5) / (n + 0.5));
    const weight = index.everyWord ? idf : idf * idf;
    for (let i = 0; i < n; i++) {
      const doc = list.documents[i];
      const tf = list.counts[i];
      const norm = K1 * (1 - B + (B * index.lengths[doc]) / index.averageLength);
      scores[doc] += (weight * tf * (K1 + 1)) / (tf + norm);
    }
  }
  const order = Array.from({ length: count }, (_, i) => i);
  // Array sort is stable, so equal scores (and every unmatched document) keep snapshot order.
  return order.sort((a, b) => scores[b] - scores[a]);
}
