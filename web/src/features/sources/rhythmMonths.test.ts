// @vitest-environment node
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import type { LocalDocument } from "../../core/snapshot";
import { loadSqlEngine } from "./importers/historyDatabase";
import { reducePhotoSelection } from "./importers/photoRhythm";
import { reduceBrowserHistory } from "./importers/webRhythm";
import { rhythmMonths } from "./rhythmMonths";

const NOW = new Date("2026-12-17T12:00:00Z");
const photos = { id: "local-photos", kind: "photos" };
const web = { id: "local-web-rhythm", kind: "browser_rhythm" };

function photoMonth(key: string, count: number, id = photos.id): LocalDocument {
  return {
    id: `photos-${key}`,
    sourceId: id,
    sourceKind: "photos",
    title: `Photo rhythm · ${key}`,
    preview: "",
    body: `Month: ${key}\nSelected image count: ${count}`,
    tags: ["local", "photos", "month-rhythm"],
    updatedAt: null,
    localOnly: true,
  };
}

function webDomain(domain: string, lines: string[]): LocalDocument {
  return {
    id: `web-${domain}`,
    sourceId: web.id,
    sourceKind: "browser_rhythm",
    title: `Web rhythm · ${domain}`,
    preview: "",
    body: [`Domain: ${domain}`, ...lines].join("\n"),
    tags: ["local", "browser_rhythm", "month-rhythm"],
    updatedAt: null,
    localOnly: true,
  };
}

// The months of a result as "YYYY-MM count", which reads like the bodies.
const shown = (months: ReturnType<typeof rhythmMonths>) =>
  months.map(({ year, month, count }) => `${year}-${String(month).padStart(2, "0")} ${count}`);

describe("rhythmMonths", () => {
  it.each([
    { case: "one month", source: photos, documents: [photoMonth("2026-12", 4)], months: ["2026-12 4"] },
    {
      case: "a gap of quiet months counts as zero, across the turn of a year",
      source: photos,
      documents: [photoMonth("2025-11", 2), photoMonth("2026-02", 5)],
      months: ["2025-11 2", "2025-12 0", "2026-01 0", "2026-02 5"],
    },
    {
      case: "many domains summed per month; one visit and several both read",
      source: web,
      documents: [
        webDomain("example.com", ["2026-10: 3 visits", "2026-12: 1 visit"]),
        webDomain("example.co.uk", ["2026-12: 2 visits"]),
        webDomain("blog.example.org", ["2026-11: 7 visits", "2026-12: 10 visits"]),
      ],
      months: ["2026-10 3", "2026-11 7", "2026-12 13"],
    },
    {
      case: "the other source's documents, other kinds and malformed or foreign bodies count for nothing",
      source: web,
      documents: [
        webDomain("example.com", ["2026-12: 2 visits", "2026-13: 9 visits", "2026-11: many visits", "2026-10: -4 visits"]),
        { ...webDomain("example.org", ["2026-12: 5 visits"]), body: "Site: example.org\n2026-12: 5 visits" },
        { ...webDomain("example.net", ["2026-09: 5 visits"]), sourceId: "local-photos" },
        { ...webDomain("example.edu", ["2026-09: 5 visits"]), sourceKind: "photos" },
        { ...photoMonth("2026-08", 6), sourceId: web.id },
      ],
      months: ["2026-12 2"],
    },
    {
      case: "a photo body in any other form is foreign",
      source: photos,
      documents: [
        photoMonth("2026-12", 3),
        { ...photoMonth("2026-11", 3), body: "Month: 2026-11\nSelected image count: 3\nmore" },
        { ...photoMonth("2026-10", 3), body: "Month: 2026-10 Selected image count: 3" },
        { ...photoMonth("2026-09", 3), body: "Month: 26-09\nSelected image count: 3" },
        photoMonth("2026-08", 3, "demo-photos"),
      ],
      months: ["2026-12 3"],
    },
    {
      case: "a month after the present is left out, and the picture ends at the latest one that is not",
      source: photos,
      documents: [photoMonth("2035-06", 1), photoMonth("2026-11", 2), photoMonth("2026-12", 3), photoMonth("2027-01", 4)],
      months: ["2026-11 2", "2026-12 3"],
    },
    { case: "only future months", source: web, documents: [webDomain("example.com", ["2031-04: 1 visit"])], months: [] },
    { case: "a source of no rhythm", source: { id: "local-chatgpt", kind: "chatgpt" }, documents: [photoMonth("2026-12", 1)], months: [] },
    { case: "nothing readable", source: photos, documents: [], months: [] },
  ])("$case", ({ source, documents, months }) => {
    expect(shown(rhythmMonths(documents, source, NOW))).toEqual(months);
  });

  it("reaches back three years from the latest month, whatever older months are stored", () => {
    // 40 stored months, one a year apart at the start, as a vault written by hand might hold.
    const documents = [photoMonth("2019-03", 9), ...Array.from({ length: 39 }, (_, i) => photoMonth(`${2023 + Math.floor(i / 12)}-${String((i % 12) + 1).padStart(2, "0")}`, i + 1))];
    const months = rhythmMonths(documents, photos, NOW);
    expect(months).toHaveLength(36);
    expect(shown(months).slice(0, 1)).toEqual(["2023-04 4"]);
    expect(shown(months).slice(-1)).toEqual(["2026-03 39"]);
  });

  it("reads back exactly what the photo importer stores", () => {
    const when = (iso: string) => ({ type: "image/png", lastModified: Date.parse(iso), name: "a.png" });
    const result = reducePhotoSelection(
      [when("2026-01-15T12:00:00Z"), when("2026-03-14T12:00:00Z"), when("2026-03-16T12:00:00Z")],
      new Date("2026-12-17T12:00:00Z"),
    );
    expect(shown(rhythmMonths(result.documents, result.source, NOW))).toEqual(["2026-01 1", "2026-02 0", "2026-03 2"]);
  });

  it("reads back exactly what the web rhythm importer stores from real browsers' files", async () => {
    const fixtures = new URL("../../../../../shared/fixtures/browser-history/", import.meta.url);
    const files = ["History", "places.sqlite"].map((name) => ({ name, bytes: new Uint8Array(readFileSync(new URL(name, fixtures))) }));
    const result = reduceBrowserHistory(files, await loadSqlEngine(), new Date("2026-12-17T15:00:00Z"));
    // Five navigations in each file, over two domains.
    expect(shown(rhythmMonths(result.documents, result.source, NOW))).toEqual(["2026-12 10"]);
  });
});
