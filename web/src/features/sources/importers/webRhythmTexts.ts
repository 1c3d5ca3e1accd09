// The web rhythm importer's own sentences, apart from the reader so that the page can say them
// before the reader and its SQLite engine are fetched.

export const webRhythmTexts = {
  reducing: "Reducing selected browser history locally…",
  reading: "Reading browser history locally…",
  noHistory: "Lioro did not find browser history in that selection.",
  retention: "Retains visits per domain and month only. URLs, page titles, searches, and paths are discarded.",
  walMissing:
    "A Firefox history was picked without its places.sqlite-wal file; the newest visits may be missing. Close Firefox and import again to include them.",
} as const;
