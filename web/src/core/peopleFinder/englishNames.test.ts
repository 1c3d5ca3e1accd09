import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { loadEnglishNames } from "./englishNames";

// Every JavaScript file compromise ships, its built files and the sources the page bundles.
function scripts(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return scripts(path);
    return /\.[cm]?js$/.test(entry.name) ? [path] : [];
  });
}

describe("the English lexicon", () => {
  it("holds no eval and no new Function, which the page's content policy refuses", () => {
    const files = scripts("node_modules/compromise").filter((path) => /[/\\](?:src|builds)[/\\]/.test(path));
    expect(files.length).toBeGreaterThan(50);
    const offending = files.filter((path) => /\beval\s*\(|\bnew\s+Function\s*\(|\bFunction\s*\(\s*["'`]/.test(readFileSync(path, "utf8")));
    expect(offending).toEqual([]);
  });

  it("tells given names from months, weekdays, places and everyday words", async () => {
    const english = await loadEnglishNames();
    expect(["maya", "dan", "april", "monday", "paris", "said", "kofi"].map(english.kind)).toEqual(["name", "name", "month", "weekday", "place", "word", undefined]);
  });
});
