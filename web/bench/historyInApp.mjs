// Imports a generated Chromium History of 1,000,000 visits in the real app
// (support/importInRealApp.mjs). The floor: the same asm.js SQLite build opening the same File's
// bytes and stepping over every row of its visits table, in the same page.
import { join } from "node:path";
import { generateChromiumHistory } from "./support/generateChromiumHistory.mjs";
import { benchImportInApp } from "./support/importInRealApp.mjs";
import { pageScript } from "./support/pageScript.mjs";

const VISITS = 1_000_000;

await benchImportInApp({
  async prepare(folder) {
    const input = join(folder, "History");
    const size = generateChromiumHistory(input, VISITS);
    return { input, what: `Chromium History: ${VISITS} visits, ${(size / 1e6).toFixed(1)} MB` };
  },
  chooser: "history",
  success: "visits became domain-level rhythm",
  floorScript: await pageScript("historyFloor.mjs"),
  floor: "open + SELECT * FROM visits",
});
