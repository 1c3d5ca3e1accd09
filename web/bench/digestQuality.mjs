// How well the digest finds what a question is about: on an invented collection in six
// languages, each question with its one right document, the share whose right document the
// ranking puts first and the share that reaches the digest's twelve lines. The ranking as it was
// (plain BM25 over every word) is measured on the same questions beside it, over the whole
// collection and over each language's documents alone. Runs the page's own ranking, bundled for
// Node.js.
import { fileURLToPath } from "node:url";
import { digestQuestions } from "./fixtures/digestQuestions.mjs";
import { loadPageModule } from "./support/bundledFinder.mjs";

const DIGEST_LINES = 12;
const relevance = await loadPageModule(fileURLToPath(new URL("../src/features/chat/relevance.ts", import.meta.url)));
const { documents, questions } = digestQuestions();

// Each question's place for its right document, in `collection(question)`.
function places(options, collection) {
  return questions.map((question) => {
    const within = collection(question);
    const index = relevance.startRelevanceIndex(within, options).finish();
    return relevance.rankByRelevance(index, question.text).indexOf(within.indexOf(documents[question.right]));
  });
}

const whole = () => documents;
// A collection the size of a first import, where a function word is as rare as a subject.
const ownLanguage = ({ language }) => documents.filter(({ id }) => id.startsWith(`${language}-`));
const measured = [whole, ownLanguage].map((collection) => ({
  before: places({ everyWord: true }, collection),
  after: places({}, collection),
}));

const share = (list, inside) => (list.filter((place) => place < inside).length / list.length).toFixed(2);
const row = (label, count, before, after) =>
  console.log(
    `${label.padEnd(22)} ${String(count).padStart(9)}   ${share(before, 1).padStart(8)} ${share(before, DIGEST_LINES).padStart(9)}   ${share(after, 1).padStart(8)} ${share(after, DIGEST_LINES).padStart(9)}`,
  );

console.log(`${documents.length} documents, ${questions.length} questions, one right document each`);
console.log("                                     baseline: every word   without function words");
console.log("questions in            questions      first  among 12      first  among 12");
for (const language of new Set(questions.map(({ language }) => language))) {
  const mine = (list) => list.filter((_, at) => questions[at].language === language);
  row(language, mine(questions).length, mine(measured[0].before), mine(measured[0].after));
}
row("all", questions.length, measured[0].before, measured[0].after);
row("each language alone", questions.length, measured[1].before, measured[1].after);
const missed = questions.flatMap(({ text }, at) => (measured[0].after[at] === 0 ? [] : [`${text} (${measured[0].after[at] + 1})`]));
if (missed.length) console.log(`not first without function words (place): ${missed.join("; ")}`);
console.log("aim: 0.95 first, 1.00 among 12");
