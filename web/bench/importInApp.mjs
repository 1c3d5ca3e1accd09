// Imports a generated ~150 MB conversations.json in the real app (support/importInRealApp.mjs).
// The floor: `await file.text()` + `JSON.parse` of the same File in the same page.
import { existsSync } from "node:fs";
import { join } from "node:path";
import { repoRoot } from "../e2e/support/desktop.mjs";
import { generateExport } from "./support/generateExport.mjs";
import { benchImportInApp } from "./support/importInRealApp.mjs";

// Kept between runs: the export is the same every time and slow to write.
const exportPath = join(repoRoot, "build/bench/conversations-150mb.json");

const FLOOR = `
  window.__benchFloor = async (file) => {
    const start = performance.now();
    const value = JSON.parse(await file.text());
    if (!Array.isArray(value)) throw new Error("the export is not an array");
    return { ms: performance.now() - start, count: value.length };
  };`;

await benchImportInApp({
  async prepare() {
    const size = await generateExport(exportPath, 150_000_000);
    if (!existsSync(exportPath)) throw new Error(`${exportPath} was not written`);
    return { input: exportPath, what: `export: ${(size / 1e6).toFixed(1)} MB` };
  },
  chooser: "export",
  success: "user-authored messages came home",
  floorScript: FLOOR,
  floor: "file.text() + JSON.parse",
  aim: 1.2,
});
