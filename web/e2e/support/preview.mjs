// Opens the built page in headless Chromium, served from loopback, and records every console
// error, uncaught page error and content-policy violation the run produces.
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";
import { startStaticServer } from "./staticServer.mjs";

export const artifactsDir = resolve(fileURLToPath(new URL("../../../build/test-artifacts/preview", import.meta.url)));

export const viewports = [
  { name: "1280x820", width: 1280, height: 820 },
  { name: "1000x700", width: 1000, height: 700 },
];

// `init` runs in the page before its own script, for instance to stand in for the native bridge;
// `media` is what the desktop asks for, as page.emulateMedia takes it (colour scheme, contrast).
export async function openPreview(viewport = viewports[0], { init, media, waitForStartup = true } = {}) {
  mkdirSync(artifactsDir, { recursive: true });
  const server = await startStaticServer();
  const profile = mkdtempSync(join(tmpdir(), "halvora-preview-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium",
    headless: true,
    viewport: { width: viewport.width, height: viewport.height },
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const problems = [];
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(`console: ${message.text()}`);
  });
  page.on("pageerror", (error) => problems.push(`pageerror: ${error.message}`));
  await page.addInitScript(() => {
    document.addEventListener("securitypolicyviolation", (event) => {
      console.error(`policy violation: ${event.violatedDirective} ${event.blockedURI}`);
    });
  });
  if (init) await page.addInitScript(init);
  if (media) await page.emulateMedia(media);
  await page.goto(server.url);
  if (waitForStartup) await page.waitForSelector("html[data-startup='done']");

  return {
    page,
    problems,
    async shot(name) {
      await page.screenshot({ path: join(artifactsDir, `${viewport.name}-${name}.png`) });
    },
    async close() {
      await context.close();
      await server.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Clicks the control and answers the chooser it opens, the way a person picks files.
export async function chooseFiles(page, trigger, files) {
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), trigger.click()]);
  await chooser.setFiles(files);
}

/** A screen's button in the sidebar's navigation. */
export function nav(page, label) {
  return page.getByRole("navigation", { name: "Main navigation" }).getByRole("button", { name: label });
}
