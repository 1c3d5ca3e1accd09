import { describe, expect, it } from "vitest";
import { monthKey, photoSuccessText, photoTexts, reducePhotoSelection, type PhotoFile } from "./photoRhythm";
import { inTimeZone } from "../../../testing/timeZone";

const NOW = new Date("2026-03-15T12:00:00.000Z");
const image = (lastModified: number, name = "IMG_0001.jpg", type = "image/jpeg"): PhotoFile => ({
  type,
  lastModified,
  name,
});
const monthStart = (year: number, month: number) => Date.UTC(year, month - 1, 10);

inTimeZone("UTC");

describe("reducePhotoSelection", () => {
  it("counts images only, into months, with receipt and documents", () => {
    const result = reducePhotoSelection(
      [
        image(monthStart(2025, 1)),
        image(monthStart(2025, 1) + 1000, "b.png", "image/png"),
        image(monthStart(2024, 11)),
        image(monthStart(2025, 1), "notes.txt", "text/plain"),
        image(monthStart(2025, 1), "clip.mov", "video/quicktime"),
      ],
      NOW,
    );
    expect(result.documents).toEqual([
      {
        id: "photos-2024-11",
        sourceId: "local-photos",
        sourceKind: "photos",
        title: "Photo rhythm · 2024-11",
        preview: "1 selected image from this month.",
        body: "Month: 2024-11\nSelected image count: 1",
        tags: ["local", "photos", "month-rhythm"],
        updatedAt: null,
        localOnly: true,
      },
      expect.objectContaining({ id: "photos-2025-01", preview: "2 selected images from this month." }),
    ]);
    expect(result.source).toMatchObject({
      id: "local-photos",
      kind: "photos",
      title: "Photo rhythm",
      summary: "3 selected images reduced to 2 month-level rhythm records.",
      state: "connected",
      recordCount: 3,
      documentCount: 2,
      connectedAt: "2026-03-15T12:00:00.000Z",
      privacy: {
        localOnly: true,
        rawContentRetained: false,
        remotePromptEligible: false,
        canDisconnectAndForget: true,
        retentionSummary: photoTexts.retention,
      },
    });
    expect(result.warnings).toEqual([]);
  });

  it("one image: singular texts, plural notice; unknown time counts as now", () => {
    const result = reducePhotoSelection([image(0)], NOW);
    expect(result.documents.map((d) => d.id)).toEqual(["photos-2026-03"]);
    expect(result.source.summary).toBe("1 selected image reduced to 1 month-level rhythm record.");
    expect(photoSuccessText(result)).toBe(
      "1 selected images became month-level rhythm. Pixels and filenames were discarded.",
    );
  });

  it("counts only the first 20000 images but records the whole selection", () => {
    const files = Array.from({ length: 25000 }, (_, i) => image(monthStart(2025, (i % 12) + 1)));
    const result = reducePhotoSelection(files, NOW);
    expect(result.source.recordCount).toBe(25000);
    expect(result.source.summary).toMatch(/^25000 selected images reduced to 12 /);
    const counted = result.documents.reduce((sum, d) => sum + Number(d.body.split(": ").at(-1)), 0);
    expect(counted).toBe(20000);
  });

  it("keeps the 36 latest of 40 months, oldest first, without filling gaps", () => {
    const files = Array.from({ length: 40 }, (_, i) => image(monthStart(2020 + Math.floor(i / 12), (i % 12) + 1)));
    const ids = reducePhotoSelection(files.reverse(), NOW).documents.map((d) => d.id);
    expect(ids).toHaveLength(36);
    expect(ids[0]).toBe("photos-2020-05");
    expect(ids.at(-1)).toBe("photos-2023-04");
  });

  it("counts likely screenshots in any case and warns after the notice", () => {
    const files = ["Screenshot 1.png", "SCREENSHOT.png", "my-screenshot.jpg", "shot.png"].map((n) =>
      image(monthStart(2025, 2), n),
    );
    const result = reducePhotoSelection(files, NOW);
    expect(photoSuccessText(result)).toBe(
      "4 selected images became month-level rhythm. Pixels and filenames were discarded. Detected 3 likely screenshot filenames; filenames were discarded.",
    );
    expect(reducePhotoSelection([image(1, "Screenshot.png")], NOW).warnings).toEqual([
      "Detected 1 likely screenshot filename; filenames were discarded.",
    ]);
  });

  it("leaves out images dated after the import, and says how many", () => {
    const files = [...Array.from({ length: 24 }, (_, i) => image(monthStart(2025 + Math.floor(i / 12), (i % 12) + 1))), image(monthStart(2035, 6))];
    const result = reducePhotoSelection(files, new Date("2026-12-17T12:00:00Z"));
    expect(result.documents.map((d) => d.id).at(-1)).toBe("photos-2026-12");
    expect(result.documents).toHaveLength(24);
    expect(result.source.recordCount).toBe(24);
    expect(result.warnings).toEqual(["1 image dated in the future (a camera clock set wrong) was not counted."]);
  });

  it.each([[[]], [[image(1, "a.txt", "text/plain"), image(1, "b", "")]]])(
    "fails without images (%#)",
    (files) => {
      expect(() => reducePhotoSelection(files, NOW)).toThrow(photoTexts.noImages);
    },
  );
});

describe("monthKey", () => {
  it.each([
    ["UTC", "2025-01-31T23:30:00Z", "2025-01"],
    ["Europe/Paris", "2025-01-31T23:30:00Z", "2025-02"],
    ["America/New_York", "2025-02-01T03:30:00Z", "2025-01"],
    ["UTC", "0042-06-01T00:00:00Z", "0042-06"],
    ["UTC", "+012345-06-01T00:00:00Z", "12345-06"],
  ])("in %s, %s falls in %s", (tz, instant, expected) => {
    process.env.TZ = tz;
    expect(monthKey(new Date(instant))).toBe(expected);
  });
});
