// The digest that goes with each message, for a vault of 5,000 documents, timed in the real
// app's web process (WebKitGTK under Xvfb): the page's own digest modules, bundled as the page
// bundles them, run in the app's page beside the digest of no message (the first 12 documents
// in snapshot order, which is what a message sharing no term gets). Printed apart: the first
// message after the documents change, sent at once (it builds the word index itself) or after
// the chat has built the index in the page's spare moments, and every later message, which
// only ranks.
//
// Run inside a network namespace of its own (scripts/bench-all does): the driver listens on
// loopback and the app asks the model service's port.
import path from "node:path";
import { build } from "vite";
import { launchApp, startXvfb } from "../e2e/support/desktop.mjs";

const DOCUMENTS = 5000;
const PEOPLE = 1000;
const ROUNDS = Number(process.env.HALVORA_BENCH_ROUNDS ?? 3);
const here = path.dirname(new URL(import.meta.url).pathname);

// What people ask: words of the documents, Chinese and Japanese, and words of none of them.
const MESSAGES = [
  "How was the garden weekend with Maya?",
  "京都的红叶现在怎么样？",
  "大阪のたこ焼き、また食べたい",
  "Weather report, Mars?",
  "What did I write about my résumé and the trip plans?",
];

async function pageBundle() {
  const output = await build({
    configFile: false,
    logLevel: "silent",
    build: {
      write: false,
      minify: true,
      target: "es2022",
      lib: { entry: path.join(here, "support/digestPage.mjs"), formats: ["iife"], name: "halvoraDigestBench" },
    },
  });
  return output[0].output[0].code;
}

// In the page: the documents made there (20 MB of text need not cross the driver), then each
// kind of digest timed on the page's own clock.
const MEASURE = `
  const [documentCount, messages, rounds] = arguments;
  const done = arguments[arguments.length - 1];
  const { contextDigest, digestDocuments, digestPeople, idleFrameGap, indexDigests, preparedDigest } = window.halvoraDigestBench;
  const documents = digestDocuments(documentCount);
  const units = documents.reduce((sum, d) => sum + d.title.length + d.body.length, 0);
  const time = (work) => { const start = performance.now(); work(); return performance.now() - start; };
  // Today's digest takes microseconds: many runs, divided, past the clock's coarse steps.
  const todayMs = [];
  for (let r = 0; r < 5; r++) todayMs.push(time(() => { for (let i = 0; i < 2000; i++) contextDigest(documents); }) / 2000);
  const firstMs = [];
  const laterMs = [];
  const preparedMs = [];
  const builds = [];
  const withPeopleMs = [];
  const people = digestPeople(${PEOPLE});
  const now = new Date(2026, 11, 17);
  for (let r = 0; r < rounds; r++) {
    // A new list, as a changed snapshot hands the chat: the first message meets no index.
    const snapshot = documents.slice();
    firstMs.push(time(() => contextDigest(snapshot, messages[r % messages.length])));
    // The page's clock moves in whole milliseconds: each later message is timed as a tenth of ten.
    for (const message of messages) laterMs.push(time(() => { for (let i = 0; i < 10; i++) contextDigest(snapshot, message); }) / 10);
    const prepared = documents.slice();
    builds.push(await preparedDigest(prepared));
    preparedMs.push(time(() => contextDigest(prepared, messages[r % messages.length])));
    // The same later messages with the people the user confirmed opening the digest.
    for (const message of messages) withPeopleMs.push(time(() => { for (let i = 0; i < 10; i++) contextDigest(snapshot, message, people, now); }) / 10);
  }
  done({ units, idleFrameGapMs: await idleFrameGap(), todayMs, firstMs, laterMs, preparedMs, withPeopleMs, builds, ...indexDigests(documents) });`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => (value < 1 ? `${(value * 1000).toFixed(1)} µs` : `${value.toFixed(1)} ms`);

const code = await pageBundle();
const xvfb = await startXvfb();
try {
  const app = await launchApp({ display: xvfb.display });
  try {
    await app.waitForStartup();
    await app.driver.manage().setTimeouts({ script: 600_000 });
    await app.driver.executeScript(code);
    const run = await app.driver.executeAsyncScript(MEASURE, DOCUMENTS, MESSAGES, ROUNDS);
    const today = median(run.todayMs);
    const first = median(run.firstMs);
    const later = median(run.laterMs);
    const prepared = median(run.preparedMs);
    console.log(`${DOCUMENTS} documents, ${(run.units / 1e6).toFixed(1)} M units (messages up to 4000, a fifth Chinese and Japanese, photo months, web domains), the real app (WebKitGTK), medians`);
    console.log(`baseline  today's digest (first 12 in snapshot order)          ${ms(today).padStart(10)}`);
    console.log(`digest    first message, sent at once (builds the index)      ${ms(first).padStart(10)}   (${ROUNDS} rounds: ${run.firstMs.map(ms).join(", ")})`);
    console.log(`digest    first message, index built in spare moments before  ${ms(prepared).padStart(10)}   (the page's clock steps by 1 ms)`);
    console.log(`digest    each later message (ranking only)                    ${ms(later).padStart(10)}   (${run.laterMs.length} messages)`);
    const withPeople = median(run.withPeopleMs);
    console.log(`digest    each later message, ${PEOPLE} people confirmed         ${ms(withPeople).padStart(10)}   (${run.withPeopleMs.length} messages; aim ≤ 2 ms; the people cost ${ms(withPeople - later)} of it)`);
    console.log(`÷ today's digest: first message at once ${(first / today).toFixed(0)}×, after the spare-moment index ${(prepared / today).toFixed(0)}×, later ${(later / today).toFixed(0)}×`);
    console.log(`  of the first message at once: index ${ms(run.indexMs)}, ranking ${ms(run.rankMs)}; ${run.terms} distinct terms`);
    console.log(`  spare-moment index: whole after ${ms(median(run.builds.map((b) => b.buildMs)))}, longest gap between painted frames meanwhile ${ms(median(run.builds.map((b) => b.longestFrameGapMs)))}   (aim ≤ 100 ms; idle page, 2 s: ${ms(run.idleFrameGapMs)})`);
  } catch (error) {
    throw new Error(`${error.message}\n--- app output ---\n${app.output()}`);
  } finally {
    await app.stop();
  }
} finally {
  await xvfb.stop();
}
