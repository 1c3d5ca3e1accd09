// A text's words for matching, case and compatibility forms folded. Words come from
// Intl.Segmenter, which splits Chinese and Japanese by dictionary where a split at spaces would
// make a whole sentence one word. It costs a microsecond or more per word, so it is handed only
// the runs of scripts written without spaces; a run of any other letters is one word already,
// as the segmenter would find it (5000 documents took 90 s segmented whole).

const segmenter = new Intl.Segmenter(undefined, { granularity: "word" });

// Letters, marks and digits, joined across an apostrophe as in "world's".
const WORD_RUN = /[\p{L}\p{M}\p{N}]+(?:['’][\p{L}\p{M}\p{N}]+)*/gu;
const UNSPACED_SCRIPT = /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Thai}\p{Script=Lao}\p{Script=Khmer}\p{Script=Myanmar}]/u;

// Case and compatibility forms folded, so "Café", "café" and a full-width "ｃａｆé" meet.
export function terms(text: string): string[] {
  const folded = text.normalize("NFKC").toLowerCase();
  const runs = Array.from(folded.matchAll(WORD_RUN), ([run]) => run);
  if (!UNSPACED_SCRIPT.test(folded)) return runs;
  const unspaced = runs.map((run) => UNSPACED_SCRIPT.test(run));
  // The segmenter gets all unspaced runs of the text at once: each call costs tens of
  // microseconds before its first word, and a Chinese text holds a run per clause. A line feed
  // always ends a word, so every run splits exactly as it would alone.
  const pieces = segmenter.segment(runs.filter((_, at) => unspaced[at]).join("\n"))[Symbol.iterator]();
  let piece = pieces.next();
  let end = 0;
  const found: string[] = [];
  runs.forEach((run, at) => {
    if (!unspaced[at]) {
      found.push(run);
      return;
    }
    end += run.length;
    for (; !piece.done && piece.value.index < end; piece = pieces.next()) {
      if (piece.value.isWordLike) found.push(piece.value.segment);
    }
    end += 1; // the line feed
  });
  return found;
}
