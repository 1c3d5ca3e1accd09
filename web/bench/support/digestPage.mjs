// What digestInApp.mjs runs in the app's page: the page's own digest modules and the bench's
// documents, handed to the driver's scripts on one global.
import { contextDigest, prepareDigest } from "../../src/features/chat/chat";
import { rankByRelevance, startRelevanceIndex } from "../../src/features/chat/relevance";
import { digestDocuments } from "./digestDocuments.mjs";

// Confirmed people as the Connections screen keeps them: a name in one of several scripts, a
// relationship, and three years of monthly counts from a direct message and the user's words.
function digestPeople(count) {
  const names = ["Maya", "Théo", "Наташа", "王芳", "ユキ", "Kofi", "Amara", "Sofia"];
  return Array.from({ length: count }, (_, i) => {
    const months = {};
    for (let m = 0; m < 36; m++) months[`${2024 + Math.floor(m / 12)}-${String((m % 12) + 1).padStart(2, "0")}`] = (i * 7 + m * 13) % 50;
    return {
      id: `person-${i}`,
      displayName: `${names[i % names.length]} ${i}`,
      role: ["friend", "family", "coworker", "review"][i % 4],
      confidence: 1,
      userConfirmed: true,
      references: [
        { sourceKind: "discord", sourceId: "local-discord", label: "Direct message", evidenceCount: 900 + i, months, counts: "sent" },
        { sourceKind: "chatgpt", sourceId: "local-chatgpt", label: "Your own words", evidenceCount: 20 + (i % 30), months, counts: "mentions" },
      ],
      workingRead: "",
    };
  });
}

// The two halves of a first message apart: building the index, then one ranking with it.
function indexDigests(documents) {
  let start = performance.now();
  const index = startRelevanceIndex(documents).finish();
  const indexMs = performance.now() - start;
  start = performance.now();
  rankByRelevance(index, "How was the garden weekend with Maya?");
  return { indexMs, rankMs: performance.now() - start, terms: index.postings.size };
}

// Frames painted while `work` runs: the gaps between them, from its start to its end.
async function longestFrameGap(work) {
  const frames = [];
  let running = true;
  const frame = () => {
    frames.push(performance.now());
    if (running) requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  const start = performance.now();
  await work();
  const end = performance.now();
  running = false;
  const edges = [start, ...frames.filter((t) => t > start && t < end), end];
  let gap = 0;
  for (let i = 1; i < edges.length; i++) gap = Math.max(gap, edges[i] - edges[i - 1]);
  return { ms: end - start, gap };
}

// The idle page over two seconds: on a busy machine frames slip even with no work, and this is how far.
const idleFrameGap = async () => (await longestFrameGap(() => new Promise((done) => setTimeout(done, 2000)))).gap;

// The index built in the page's spare moments, as the chat does once the documents change:
// how long until it is whole, and the longest the page went without painting a frame meanwhile.
async function preparedDigest(documents) {
  const { ms, gap } = await longestFrameGap(() => prepareDigest(documents));
  return { buildMs: ms, longestFrameGapMs: gap };
}

window.halvoraDigestBench = { contextDigest, digestDocuments, digestPeople, idleFrameGap, indexDigests, preparedDigest };
