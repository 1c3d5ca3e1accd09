// @vitest-environment node
import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { webRhythmTexts } from "./webRhythmTexts";
import { loadSqlEngine } from "./historyDatabase";
import { reduceBrowserHistory, type HistoryFile, type WebRhythmProgress } from "./webRhythm";
import { chromiumHistory, firefoxHistory } from "../../../testing/browserHistories";
import { expectBoundedResult, expectOwnSentence, ids } from "../../../testing/importerProperties";

const engine = await loadSqlEngine();
const NOW = new Date("2026-12-17T15:00:00.000Z");
const SENTENCES = new Set([webRhythmTexts.noHistory, webRhythmTexts.unreadable]);

const host = fc.oneof(
  fc.constantFrom("www.example.com", "news.example.co.uk", "localhost", "intranet", "192.168.0.1", "[::1]", "xn--bcher-kva.de", "a.b.c.d.example.org"),
  fc.domain(),
);
const url = fc.oneof(
  { weight: 4, arbitrary: fc.tuple(fc.constantFrom("http", "https", "HTTP", "file", "ftp", "chrome"), host).map(([scheme, name]) => `${scheme}://${name}/p?q=1`) },
  { weight: 1, arbitrary: fc.string({ maxLength: 20 }) },
);
// Times around and far beyond what a Date holds, in milliseconds since 1970.
const time = fc.oneof(
  fc.integer({ min: Date.UTC(2020, 0, 1), max: Date.UTC(2027, 0, 1) }),
  fc.constantFrom(0, -11644473600000, 8.64e15, -8.64e15, 9e15),
);

const chromium = fc
  .array(fc.record({ url, time, transition: fc.integer({ min: -(2 ** 31), max: 2 ** 31 - 1 }), source: fc.option(fc.integer({ min: 0, max: 6 }), { nil: undefined }) }), { maxLength: 30 })
  .map((visits) => ({ name: "History", bytes: chromiumHistory(engine, visits) }));
const firefox = fc
  .array(fc.record({ url: url.filter((one) => URL.canParse(one)), time, type: fc.integer({ min: 0, max: 10 }), from: fc.option(fc.nat(30), { nil: undefined }) }), { maxLength: 30 })
  .chain((visits) => fc.boolean().map((wal) => ({ name: "places.sqlite", bytes: firefoxHistory(engine, visits, wal) })));

// A real history with bytes overwritten at random: SQLite must fail or read, never hang.
const damaged = fc
  .tuple(fc.oneof(chromium, firefox), fc.array(fc.tuple(fc.nat(), fc.integer({ min: 0, max: 255 })), { minLength: 1, maxLength: 8 }))
  .map(([file, flips]) => {
    const bytes = file.bytes.slice();
    for (const [at, value] of flips) bytes[at % bytes.length] = value;
    return { name: file.name, bytes };
  });
const anyBytes = fc.record({ name: fc.constantFrom("History", "places.sqlite", "x-wal", ""), bytes: fc.uint8Array({ maxLength: 600 }) });

const selection: fc.Arbitrary<HistoryFile[]> = fc.array(fc.oneof(chromium, firefox, damaged, anyBytes), { maxLength: 3 });

describe("reducing any picked files to a web rhythm", () => {
  it("gives a bounded, well-formed result with the same ids every time, or its one sentence", () => {
    fc.assert(
      fc.property(selection, (files) => {
        const progress: WebRhythmProgress[] = [];
        let result;
        try {
          result = reduceBrowserHistory(files, engine, NOW, (step) => progress.push(step));
        } catch (failure) {
          expectOwnSentence(failure, SENTENCES);
          return;
        }
        expectBoundedResult(result, NOW);
        for (const document of result.documents) expect(document.id).toMatch(/^web-[a-z0-9.-]+$/);
        const fractions = progress.map((step) => (step.phase === "reading" ? step.fraction : 2));
        expect(fractions).toEqual([...fractions].sort((a, b) => a - b));
        expect(progress.at(-1)).toEqual({ phase: "reducing" });
        expect(ids(reduceBrowserHistory(files, engine, NOW))).toEqual(ids(result));
      }),
      { numRuns: 150 },
    );
    // Every run writes up to three SQLite files with the asm.js engine, which takes a while.
  }, 120_000);
});
