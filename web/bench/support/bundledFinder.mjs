// The page's own TypeScript of the people finder and the readers around it, bundled for Node.js
// by rolldown (the bundler vite builds the page with) into a temporary folder and loaded from
// there. The benchmark and scripts/find-people both load it here.
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { rolldown } from "rolldown";

const entry = fileURLToPath(new URL("./finderEntry.ts", import.meta.url));

// The folder stays until the process ends: the English lexicon is a chunk of its own, loaded
// only when an export is read, as in the page.
export async function loadFinder() {
  const folder = mkdtempSync(join(tmpdir(), "halvora-finder-"));
  process.on("exit", () => rmSync(folder, { recursive: true, force: true }));
  const bundle = await rolldown({ input: entry, platform: "node", logLevel: "silent" });
  await bundle.write({ dir: folder, format: "esm", entryFileNames: "finder.mjs" });
  await bundle.close();
  return import(pathToFileURL(join(folder, "finder.mjs")).href);
}
