// Imports a generated ~150 MB conversations.json through the built page's real file input in
// headless Chromium, and prints the time until the success notice and the browser's peak
// memory beside JSON.parse of the same text in the same browser, in the same run. The same
// export zipped, as a download arrives, is imported too: its member is inflated piece by piece.
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { zipSync } from "fflate";
import { chromium } from "playwright-core";
import { distDir, startStaticServer } from "../e2e/support/staticServer.mjs";
import { generateExport } from "./support/generateExport.mjs";

const repoRoot = resolve(fileURLToPath(new URL("../..", import.meta.url)));
const exportPath = join(repoRoot, "build/bench/conversations-150mb.json");
const zipPath = join(repoRoot, "build/bench/export-150mb.zip");
const RUNS = 3;

if (!existsSync(join(distDir, "index.html"))) {
  console.error(`The built page is missing (${distDir}); run the web build first.`);
  process.exit(1);
}

// Resident memory of every process of this browser instance, found by its own profile folder.
// The process list is scanned once per measurement; sampling then reads only those few files,
// so the sampler itself takes little from the machine it measures.
function browserPids(profile) {
  return readdirSync("/proc").filter((pid) => {
    if (!/^\d+$/.test(pid)) return false;
    try {
      return readFileSync(`/proc/${pid}/cmdline`, "utf8").includes(profile);
    } catch {
      return false;
    }
  });
}

function rss(pids) {
  let total = 0;
  for (const pid of pids) {
    try {
      const match = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
      if (match) total += Number(match[1]) * 1024;
    } catch {
      // the process has ended
    }
  }
  return total;
}

async function measured(profile, work) {
  const pids = browserPids(profile);
  const before = rss(pids);
  let peak = before;
  const timer = setInterval(() => (peak = Math.max(peak, rss(pids))), 50);
  try {
    const ms = await work();
    peak = Math.max(peak, rss(pids));
    return { ms, peakBytes: peak, growthBytes: peak - before };
  } finally {
    clearInterval(timer);
  }
}

// Longest gap between 10 ms timer ticks on the page's thread: how long the page froze.
async function watchMainThread(page) {
  await page.evaluate(() => {
    const w = window;
    w.__benchGap = 0;
    let last = performance.now();
    w.__benchTimer = setInterval(() => {
      const now = performance.now();
      w.__benchGap = Math.max(w.__benchGap, now - last);
      last = now;
    }, 10);
  });
  return async () =>
    page.evaluate(() => {
      clearInterval(window.__benchTimer);
      return window.__benchGap;
    });
}

async function freshPage(context, url) {
  for (const open of context.pages()) await open.close();
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForSelector("html[data-startup='done']");
  // Settle, so each run starts from the same quiet page.
  await page.waitForTimeout(300);
  return page;
}

async function importRun(context, url, profile, file = exportPath) {
  const page = await freshPage(context, url);
  // The same watch on the idle page first: on a busy machine timers slip even with no work.
  const stopIdleWatch = await watchMainThread(page);
  await page.waitForTimeout(2000);
  const idleFreezeMs = await stopIdleWatch();
  const stopWatch = await watchMainThread(page);
  const result = await measured(profile, async () => {
    const start = Date.now();
    await page.setInputFiles("input[data-chooser='export']", file);
    await page.waitForFunction(
      () => document.body.textContent?.includes("user-authored messages came home"),
      undefined,
      { polling: 20, timeout: 120_000 },
    );
    return Date.now() - start;
  });
  return { ...result, longestFreezeMs: await stopWatch(), idleFreezeMs };
}

async function parseRun(context, url, profile) {
  const page = await freshPage(context, url);
  await page.evaluate(() => {
    const input = document.createElement("input");
    input.type = "file";
    input.id = "bench-file";
    document.body.append(input);
  });
  await page.setInputFiles("#bench-file", exportPath);
  let parseMs = 0;
  const result = await measured(profile, async () => {
    const start = Date.now();
    parseMs = await page.evaluate(async () => {
      const file = document.querySelector("#bench-file").files[0];
      const text = await file.text();
      const t0 = performance.now();
      const value = JSON.parse(text);
      const elapsed = performance.now() - t0;
      return Array.isArray(value) ? elapsed : -1;
    });
    return Date.now() - start;
  });
  return { ...result, parseMs };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mib = (bytes) => `${(bytes / 1048576).toFixed(0)} MiB`;

const size = await generateExport(exportPath, 150_000_000);
if (!existsSync(zipPath)) writeFileSync(zipPath, zipSync({ "conversations.json": readFileSync(exportPath) }));
const server = await startStaticServer();
const profile = mkdtempSync(join(tmpdir(), "halvora-bench-"));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: "/usr/bin/chromium",
  headless: true,
  args: [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-background-networking",
    "--disable-component-update",
    "--no-first-run",
    "--disable-sync",
  ],
});

try {
  const imports = [];
  const zipImports = [];
  const parses = [];
  // Interleaved, so drift of the shared machine falls on both sides alike.
  for (let run = 0; run < RUNS; run++) {
    parses.push(await parseRun(context, server.url, profile));
    imports.push(await importRun(context, server.url, profile));
    zipImports.push(await importRun(context, server.url, profile, zipPath));
  }
  const importMs = median(imports.map((r) => r.ms));
  const parseMs = median(parses.map((r) => r.parseMs));
  const readParseMs = median(parses.map((r) => r.ms));
  console.log(`export: ${(size / 1e6).toFixed(1)} MB, ${RUNS} runs each, medians, headless Chromium`);
  console.log(`baseline  JSON.parse alone             ${parseMs.toFixed(0).padStart(6)} ms`);
  console.log(`baseline  file.text() + JSON.parse     ${readParseMs.toFixed(0).padStart(6)} ms   peak RSS ${mib(median(parses.map((r) => r.peakBytes)))} (+${mib(median(parses.map((r) => r.growthBytes)))})`);
  console.log(`import    file input → success notice  ${importMs.toFixed(0).padStart(6)} ms   peak RSS ${mib(median(imports.map((r) => r.peakBytes)))} (+${mib(median(imports.map((r) => r.growthBytes)))})`);
  console.log(`import    its zip → success notice      ${median(zipImports.map((r) => r.ms)).toFixed(0).padStart(6)} ms   peak RSS ${mib(median(zipImports.map((r) => r.peakBytes)))} (+${mib(median(zipImports.map((r) => r.growthBytes)))})`);
  console.log(`import / JSON.parse alone: ${(importMs / parseMs).toFixed(2)}×   (aim: within 1.5×)`);
  console.log(`import / file.text() + JSON.parse: ${(importMs / readParseMs).toFixed(2)}×`);
  console.log(
    `longest page freeze during import: ${median(imports.map((r) => r.longestFreezeMs)).toFixed(0)} ms   (idle page, 2 s: ${median(imports.map((r) => r.idleFreezeMs)).toFixed(0)} ms)`,
  );
} finally {
  await context.close();
  await server.close();
  rmSync(profile, { recursive: true, force: true });
}
