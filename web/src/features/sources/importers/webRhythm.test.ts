// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { webRhythmTexts } from "./webRhythmTexts";
import { loadSqlEngine } from "./historyDatabase";
import { reduceBrowserHistory, WEB_DOMAIN_LIMIT, WEB_MONTH_LIMIT, type HistoryFile } from "./webRhythm";
import { chain, chromiumHistory, firefoxHistory, MARKER } from "../../../testing/browserHistories";
import { createEmptySnapshot, forgetSource, mergeImport } from "../../../core/snapshot";

const engine = await loadSqlEngine();
const NOW = new Date("2026-12-17T15:00:00.000Z");
const DECEMBER = Date.UTC(2026, 11, 10, 12);

const file = (name: string, bytes: Uint8Array): HistoryFile => ({ name, bytes });
const counted = (files: HistoryFile[]) =>
  reduceBrowserHistory(files, engine, NOW).documents.map((document) => `${document.id} ${document.preview}`);

describe("which Chromium visits count", () => {
  const LINK_END = chain(0);
  it.each([
    ["a link that ends its chain", { url: "https://www.example.com/a", transition: LINK_END }, true],
    ["a typed visit", { url: "https://www.example.com/a", transition: chain(1) }, true],
    ["a redirect's first hop", { url: "https://www.example.com/r", transition: chain(0, 0x10000000) }, false],
    ["a server redirect's landing", { url: "https://www.example.com/b", transition: chain(0, 0xa0000000) }, true],
    ["an automatic subframe", { url: "https://www.example.com/f", transition: chain(3) }, false],
    ["a manual subframe", { url: "https://www.example.com/f", transition: chain(4) }, false],
    ["a reload", { url: "https://www.example.com/a", transition: chain(8) }, false],
    ["a keyword-generated visit", { url: "https://www.example.com/?q=x", transition: chain(10) }, false],
    ["a synced visit by its source", { url: "https://www.example.com/a", transition: LINK_END, source: 0 }, false],
    ["a synced visit by its device", { url: "https://www.example.com/a", transition: LINK_END, guid: "device" }, false],
    ["an imported visit", { url: "https://www.example.com/a", transition: LINK_END, source: 3 }, false],
    ["an extension's visit", { url: "https://www.example.com/a", transition: LINK_END, source: 2 }, true],
    ["an IP address", { url: "http://192.168.1.10/", transition: LINK_END }, false],
    ["an IPv6 address", { url: "http://[::1]:8000/", transition: LINK_END }, false],
    ["localhost", { url: "http://localhost:8000/", transition: LINK_END }, false],
    ["a single-label host", { url: "http://intranet/", transition: LINK_END }, false],
    ["a computer's name on the local network", { url: "http://alices-macbook.local:5000/", transition: LINK_END }, false],
    ["a home router's own name", { url: "http://fritz.box/", transition: LINK_END }, false],
    ["an employer's internal name", { url: "https://jira.acme-corp.internal/browse/X-1", transition: LINK_END }, false],
    ["a name on a home network", { url: "http://nas.lan/", transition: LINK_END }, false],
    ["a special-use home name", { url: "http://router.home.arpa/", transition: LINK_END }, false],
    ["a local domain", { url: "http://localhost.localdomain/", transition: LINK_END }, false],
    ["a test name", { url: "http://app.test/", transition: LINK_END }, false],
    ["a top-level name no registry holds", { url: "https://wiki.acme-corp/", transition: LINK_END }, false],
    ["a host ending in a dot", { url: "https://www.example.com./a", transition: LINK_END }, true],
    ["a local file", { url: `file:///home/${MARKER}/a.html`, transition: LINK_END }, false],
    ["a browser page", { url: "chrome://settings/", transition: LINK_END }, false],
  ])("%s", (_case, visit, counts) => {
    const bytes = chromiumHistory(engine, [{ ...visit, time: DECEMBER }]);
    expect(counted([file("History", bytes)])).toEqual(counts ? ["web-example.com 1 visit across 1 month."] : []);
  });
});

describe("which Firefox visits count", () => {
  const at = (url: string, type: number, from?: number, source?: number) => ({ url, type, time: DECEMBER, from, source });
  it.each([
    ["a link", [at("https://www.example.com/a", 1)], 1],
    ["a typed visit", [at("https://www.example.com/a", 2)], 1],
    ["a bookmark", [at("https://www.example.com/a", 3)], 1],
    ["an embed", [at("https://www.example.com/a", 4)], 0],
    ["a permanent redirect, once", [at("https://www.example.com/r", 1), at("https://www.example.com/b", 5, 0)], 1],
    ["a temporary redirect, once", [at("https://www.example.com/r", 2), at("https://www.example.com/b", 6, 0)], 1],
    ["a download", [at("https://www.example.com/file.zip", 7)], 0],
    ["a framed link", [at("https://www.example.com/f", 8)], 0],
    ["a reload", [at("https://www.example.com/a", 9)], 0],
    // Firefox's visit sources are organic, sponsored, bookmarked and searched: none is sync,
    // so each is the user's own visit.
    ["a sponsored visit", [at("https://www.example.com/a", 1, undefined, 1)], 1],
    ["a searched visit", [at("https://www.example.com/a", 1, undefined, 3)], 1],
    ["an IP address", [at("http://192.168.1.10/", 1)], 0],
    ["localhost", [at("http://localhost:8000/", 1)], 0],
    ["a single-label host", [at("http://intranet/", 1)], 0],
    ["a computer's name on the local network", [at("http://alices-macbook.local:5000/", 1)], 0],
    ["a local file", [at(`file:///home/${MARKER}/a.html`, 1)], 0],
  ])("%s", (_case, visits, visitCount) => {
    const bytes = firefoxHistory(engine, visits);
    expect(counted([file("places.sqlite", bytes)])).toEqual(
      visitCount === 0 ? [] : [`web-example.com ${visitCount} visit across 1 month.`],
    );
  });
});

describe("months and bounds", () => {
  const zone = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = "Europe/Berlin";
  });
  afterAll(() => {
    process.env.TZ = zone;
  });

  it("buckets each visit in the month where the user lives", () => {
    // 23:30 UTC on 31 January is already February in Berlin.
    const bytes = chromiumHistory(engine, [
      { url: "https://example.com/", transition: chain(0), time: Date.UTC(2026, 0, 31, 23, 30) },
      { url: "https://example.com/", transition: chain(0), time: Date.UTC(2026, 0, 31, 22, 30) },
    ]);
    const [document] = reduceBrowserHistory([file("History", bytes)], engine, NOW).documents;
    expect(document.body).toBe("Domain: example.com\n2026-01: 1 visit\n2026-02: 1 visit");
  });

  it("leaves out visits dated after the import, and says how many", () => {
    const bytes = chromiumHistory(engine, [
      { url: "https://example.com/", transition: chain(0), time: DECEMBER },
      { url: "https://example.com/", transition: chain(0), time: Date.UTC(2031, 5, 1) },
      { url: "https://future.example.org/", transition: chain(0), time: NOW.getTime() + 60_000 },
    ]);
    const result = reduceBrowserHistory([file("History", bytes)], engine, NOW);
    expect(result.documents.map((document) => document.body)).toEqual(["Domain: example.com\n2026-12: 1 visit"]);
    expect(result.source.recordCount).toBe(1);
    expect(result.warnings).toEqual([webRhythmTexts.future(2)]);
    expect(webRhythmTexts.future(2)).toBe("2 visits dated in the future (a clock set wrong) were not counted.");
  });

  it("keeps the latest 36 months and the busiest 240 domains", () => {
    const visits = Array.from({ length: 40 }, (_, month) => ({
      url: "https://old.example.com/",
      transition: chain(0),
      time: Date.UTC(2023, month, 15),
    }));
    for (let i = 0; i < WEB_DOMAIN_LIMIT + 10; i++) {
      const repeat = i < 5 ? 2 : 1;
      for (let r = 0; r < repeat; r++) visits.push({ url: `https://site${i}.org/`, transition: chain(0), time: DECEMBER });
    }
    const result = reduceBrowserHistory([file("History", chromiumHistory(engine, visits))], engine, NOW);
    expect(result.documents).toHaveLength(WEB_DOMAIN_LIMIT);
    const example = result.documents.find((document) => document.id === "web-example.com");
    // 2023-01 to 2026-04 and the sites' 2026-12: the five oldest of 41 months go.
    const months = example?.body.split("\n").slice(1) ?? [];
    expect([months.length, months[0]]).toEqual([WEB_MONTH_LIMIT - 1, "2023-06: 1 visit"]);
    expect(result.documents.slice(0, 6).map((document) => document.id)).toEqual([
      "web-example.com", "web-site0.org", "web-site1.org", "web-site2.org", "web-site3.org", "web-site4.org",
    ]);
    // Every visit counted is in the receipt, also those of the domains beyond the bound.
    expect(result.source.recordCount).toBe(40 + WEB_DOMAIN_LIMIT + 15);
  });
});

describe("picked files", () => {
  const firefox = (wal: boolean) => firefoxHistory(engine, [{ url: "https://www.example.com/", type: 1, time: DECEMBER }], wal);

  it("reads a WAL-mode file and warns unless an empty -wal was picked beside it", () => {
    const alone = reduceBrowserHistory([file("places.sqlite", firefox(true))], engine, NOW);
    expect(alone.documents).toHaveLength(1);
    expect(alone.warnings).toEqual([webRhythmTexts.walMissing]);
    const withEmptyWal = [file("places.sqlite", firefox(true)), file("places.sqlite-wal", new Uint8Array())];
    expect(reduceBrowserHistory(withEmptyWal, engine, NOW).warnings).toEqual([]);
    const withPagesInWal = [file("places.sqlite", firefox(true)), file("places.sqlite-wal", new Uint8Array(4096))];
    expect(reduceBrowserHistory(withPagesInWal, engine, NOW).warnings).toEqual([webRhythmTexts.walMissing]);
    expect(reduceBrowserHistory([file("places.sqlite", firefox(false))], engine, NOW).warnings).toEqual([]);
  });

  it("adds up several browsers and leaves out files that are no history", () => {
    const chromium = chromiumHistory(engine, [{ url: "https://example.com/", transition: chain(1), time: DECEMBER }]);
    const notes = new TextEncoder().encode("not a database");
    const result = reduceBrowserHistory(
      [file("History", chromium), file("places.sqlite", firefox(false)), file("notes.txt", notes), file("History-journal", notes)],
      engine,
      NOW,
    );
    expect(result.documents.map((document) => document.preview)).toEqual(["2 visits across 1 month."]);
    expect(result.warnings).toEqual(["1 picked file held no browser history and was left out."]);
    // Titles, search terms and typed input all carry the marker in these files.
    expect(JSON.stringify(result)).not.toContain(MARKER);
  });

  it("adds none of the visits of a history that breaks off partway, and says it could not be read", () => {
    const visits = Array.from({ length: 4000 }, (_, i) => ({ url: `https://site${i % 50}.example.com/${i}`, transition: chain(0), time: DECEMBER }));
    const damaged = chromiumHistory(engine, visits);
    // A page near the end of the file: the visits before it read, then the read fails.
    const pageSize = (damaged[16] << 8) | damaged[17];
    damaged.fill(0xa5, damaged.length - 3 * pageSize, damaged.length - 2 * pageSize);
    const healthy = chromiumHistory(engine, [{ url: "https://example.com/", transition: chain(1), time: DECEMBER }]);
    const result = reduceBrowserHistory([file("History", healthy), file("History", damaged)], engine, NOW);
    expect(result.source.recordCount).toBe(1);
    expect(result.documents.map((document) => document.id)).toEqual(["web-example.com"]);
    expect(result.warnings).toEqual(["1 picked file could not be read and was left out."]);
  });

  it.each([
    ["nothing", [], webRhythmTexts.noHistory],
    ["a text file", [file("a.txt", new TextEncoder().encode("hello"))], webRhythmTexts.noHistory],
    ["another SQLite database", [file("Favicons", (() => { const db = new engine.Database(); db.run("CREATE TABLE t(x)"); return db.export(); })())], webRhythmTexts.noHistory],
    ["a damaged history", [file("History", chromiumHistory(engine, []).slice(0, 2048))], webRhythmTexts.unreadable],
  ])("fails with its sentence on %s", (_case, files, sentence) => {
    expect(() => reduceBrowserHistory(files, engine, NOW)).toThrow(sentence);
  });

  it("replaces an earlier import and is forgotten whole", () => {
    const first = reduceBrowserHistory([file("places.sqlite", firefox(false))], engine, NOW);
    const chromium = chromiumHistory(engine, [{ url: "https://news.example.co.uk/", transition: chain(1), time: DECEMBER }]);
    const second = reduceBrowserHistory([file("History", chromium)], engine, NOW);
    const snapshot = mergeImport(mergeImport(createEmptySnapshot(NOW), first, NOW), second, NOW);
    expect(snapshot.documents.map((document) => document.id)).toEqual(["web-example.co.uk"]);
    const forgotten = forgetSource(snapshot, second.source.id, NOW);
    expect([forgotten.sources, forgotten.documents]).toEqual([[], []]);
  });
});
