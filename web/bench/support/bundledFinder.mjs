// The page's own TypeScript of the people finder and the readers around it, bundled for Node.js
// by rolldown (the bundler vite builds the page with) into a temporary folder and loaded from
// there. The benchmarks and scripts/find-people load it here, and any other page module alike.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { rolldown } from "rolldown";

const entry = fileURLToPath(new URL("./finderEntry.ts", import.meta.url));

// The folder stays until the process ends: a module's later chunks (the finder's English
// lexicon) load only when used, as in the page.
export async function loadPageModule(input) {
  const folder = mkdtempSync(join(tmpdir(), "halvora-page-"));
  process.on("exit", () => rmSync(folder, { recursive: true, force: true }));
  const bundle = await rolldown({ input, platform: "node", logLevel: "silent" });
  await bundle.write({ dir: folder, format: "esm", entryFileNames: "module.mjs" });
  await bundle.close();
  return import(pathToFileURL(join(folder, "module.mjs")).href);
}

export const loadFinder = () => loadPageModule(entry);
