// Reduces a picked photo folder to how many images were last changed in each month. Names
// are looked at once, to count likely screenshots, and then dropped with everything else.

import { localPrivacy, type ImportResult, type LocalDocument, type SourceReceipt } from "../../../core/snapshot";
import { monthKey } from "../../../core/localMonth";

// The rhythm readers and their tests take the month key from here.
export { monthKey };

export const PHOTO_SOURCE_ID = "local-photos";
export const PHOTO_COUNT_LIMIT = 20000;
export const PHOTO_MONTH_LIMIT = 36;

export const photoTexts = {
  reducing: "Reducing selected photo metadata locally…",
  noImages: "Lioro did not find image files in that selection.",
  retention:
    "Retains month-level counts only. Pixels, faces, locations, albums, paths, and filenames are discarded.",
  future: (images: number) =>
    `${images} ${images === 1 ? "image" : "images"} dated in the future (a camera clock set wrong) ${images === 1 ? "was" : "were"} not counted.`,
} as const;

// Only these three properties of a picked file are ever read.
export interface PhotoFile {
  readonly type: string;
  readonly lastModified: number;
  readonly name: string;
}

function plural(count: number, word: string): string {
  return count === 1 ? word : `${word}s`;
}


const SCREENSHOT = /screenshot/i;

export function reducePhotoSelection(files: ArrayLike<PhotoFile>, now: Date): ImportResult {
  const images: PhotoFile[] = [];
  for (let i = 0; i < files.length; i++) {
    const file = files[i];
    if (typeof file.type === "string" && file.type.startsWith("image/")) images.push(file);
  }
  if (images.length === 0) throw new Error(photoTexts.noImages);

  // Each month keeps its place in time beside its count: the keys sort as text only for years
  // 0 to 9999, and a file system can date a file far outside them.
  const counts = new Map<string, { count: number; order: number }>();
  let screenshots = 0;
  let future = 0;
  for (const image of images.slice(0, PHOTO_COUNT_LIMIT)) {
    // 0 is how the platform says it does not know; a time no Date can hold says the same.
    const known = new Date(image.lastModified);
    const instant = image.lastModified === 0 || Number.isNaN(known.getTime()) ? now : known;
    // A camera whose clock ran years ahead dates a picture after the import itself; it belongs
    // to no month, and one such picture would push every real month off the chart.
    if (instant.getTime() > now.getTime()) {
      future++;
      continue;
    }
    const key = monthKey(instant);
    const month = counts.get(key) ?? { count: 0, order: instant.getFullYear() * 12 + instant.getMonth() };
    month.count++;
    counts.set(key, month);
    if (SCREENSHOT.test(image.name)) screenshots++;
  }

  const months = [...counts].sort(([, a], [, b]) => a.order - b.order).slice(-PHOTO_MONTH_LIMIT);
  const documents: LocalDocument[] = months.map(([key, { count }]) => ({
    id: `photos-${key}`,
    sourceId: PHOTO_SOURCE_ID,
    sourceKind: "photos",
    title: `Photo rhythm · ${key}`,
    preview: `${count} selected ${plural(count, "image")} from this month.`,
    body: `Month: ${key}\nSelected image count: ${count}`,
    tags: ["local", "photos", "month-rhythm"],
    updatedAt: null,
    localOnly: true,
  }));

  const total = images.length - future;
  const monthCount = documents.length;
  const source: SourceReceipt = {
    id: PHOTO_SOURCE_ID,
    kind: "photos",
    title: "Photo rhythm",
    summary: `${total} selected ${plural(total, "image")} reduced to ${monthCount} month-level rhythm ${plural(monthCount, "record")}.`,
    state: "connected",
    recordCount: total,
    documentCount: monthCount,
    connectedAt: now.toISOString(),
    privacy: localPrivacy(false, photoTexts.retention),
  };
  const warnings = [
    ...(screenshots > 0 ? [`Detected ${screenshots} likely screenshot ${plural(screenshots, "filename")}; filenames were discarded.`] : []),
    ...(future > 0 ? [photoTexts.future(future)] : []),
  ];
  return { source, documents, warnings };
}

export function photoSuccessText(result: ImportResult): string {
  const head = `${result.source.recordCount} selected images became month-level rhythm. Pixels and filenames were discarded.`;
  return [head, ...result.warnings].join(" ");
}
