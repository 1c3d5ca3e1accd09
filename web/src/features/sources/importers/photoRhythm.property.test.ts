import fc from "fast-check";
import { describe, expect, it } from "vitest";
import { PHOTO_COUNT_LIMIT, PHOTO_MONTH_LIMIT, photoTexts, reducePhotoSelection, type PhotoFile } from "./photoRhythm";
import { expectBoundedResult, expectOwnSentence, ids } from "../../../testing/importerProperties";

const NOW = new Date("2026-03-15T12:00:00.000Z");
const MONTH_ID = /^photos-(-?\d{4,6})-(0[1-9]|1[0-2])$/;

// Times across the whole range a Date holds (years 0 to 9999 and far beyond), the unknown 0,
// and times no Date can hold, which a file system may still report.
const lastModified = fc.oneof(
  { weight: 4, arbitrary: fc.date({ min: new Date("2019-01-01"), max: new Date("2026-12-31"), noInvalidDate: true }).map((d) => d.getTime()) },
  { weight: 2, arbitrary: fc.date({ noInvalidDate: true }).map((d) => d.getTime()) },
  { weight: 1, arbitrary: fc.constantFrom(0, -1, 8.64e15, -8.64e15, 8.64e15 + 1, -9e15, 2 ** 63, NaN) },
);

const photoFile: fc.Arbitrary<PhotoFile> = fc.record({
  type: fc.oneof(fc.constantFrom("image/jpeg", "image/png", "image/heic", "image/", "IMAGE/JPEG", "video/mp4", "text/plain", ""), fc.string({ maxLength: 10 })),
  lastModified,
  name: fc.oneof(fc.constantFrom("IMG_0001.jpg", "Screenshot 2024-01-01.png", "my-SCREENSHOT.heic", ""), fc.string({ maxLength: 16 })),
});

// Many files across a few years, so the bounds of 36 months bite.
const selection = fc.oneof(
  { weight: 4, arbitrary: fc.array(photoFile, { maxLength: 40 }) },
  { weight: 1, arbitrary: fc.array(photoFile, { minLength: 40, maxLength: 400 }) },
);

const order = (id: string) => {
  const [, year, month] = MONTH_ID.exec(id) ?? [];
  return Number(year) * 12 + Number(month);
};

describe("reducing any file list to a photo rhythm", () => {
  it("gives at most 36 real months, the latest ones, oldest first, or its one sentence", () => {
    fc.assert(
      fc.property(selection, (files) => {
        const images = files.filter((file) => file.type.startsWith("image/"));
        let result;
        try {
          result = reducePhotoSelection(files, NOW);
        } catch (failure) {
          expectOwnSentence(failure, new Set([photoTexts.noImages]));
          expect(images).toEqual([]);
          return;
        }
        expectBoundedResult(result, NOW);
        const instants = images.slice(0, PHOTO_COUNT_LIMIT).map((image) => {
          const known = new Date(image.lastModified === 0 ? NaN : image.lastModified);
          return Number.isNaN(known.getTime()) ? NOW : known;
        });
        const future = instants.filter((instant) => instant > NOW).length;
        expect(result.source.recordCount).toBe(images.length - future);
        const kept = ids(result);
        expect(kept.length).toBeLessThanOrEqual(PHOTO_MONTH_LIMIT);
        expect(kept.filter((id) => !MONTH_ID.test(id))).toEqual([]);
        const orders = kept.map(order);
        expect(orders).toEqual([...new Set(orders)].sort((a, b) => a - b));
        if (kept.length === PHOTO_MONTH_LIMIT) {
          // Every counted image outside the kept months is older than all of them.
          const oldest = orders[0];
          const counted = instants.filter((instant) => instant <= NOW).map((instant) => instant.getFullYear() * 12 + instant.getMonth() + 1);
          expect(counted.filter((month) => month < oldest || orders.includes(month))).toHaveLength(counted.length);
        }
        expect(ids(reducePhotoSelection(files, NOW))).toEqual(kept);
      }),
      { numRuns: 200 },
    );
  });

  it("files a time no Date can hold under the month of the import, like an unknown one", () => {
    const files = [8.64e15 + 1, -9e15, 0].map((time) => ({ type: "image/png", lastModified: time, name: "a.png" }));
    expect(ids(reducePhotoSelection(files, NOW))).toEqual([`photos-${NOW.getFullYear()}-03`]);
  });

  it("keeps a month after year 9999 as the latest, once that year has come", () => {
    const files = Array.from({ length: 36 }, (_, i) => ({ type: "image/png", lastModified: Date.UTC(2020, i, 15), name: "a.png" }));
    files.push({ type: "image/png", lastModified: Date.UTC(12345, 5, 15), name: "b.png" });
    const kept = ids(reducePhotoSelection(files, new Date(Date.UTC(12346, 0, 1))));
    expect(kept).toHaveLength(36);
    expect([kept[0], kept.at(-1)]).toEqual(["photos-2020-02", "photos-12345-06"]);
  });
});
