// What a desktop says about the look it wants, set the ways a desktop sets it, for one test's app
// only: a session bus of the test's own with a scripted Settings portal on it
// (settingsPortal.py), and the GNOME keys in a GSettings key file under the app's config folder.
import { execFile, spawn } from "node:child_process";
import { copyFile, mkdir, readdir, symlink, writeFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { promisify } from "node:util";
import { stopGroup } from "./desktop.mjs";

const portalScript = path.join(path.dirname(fileURLToPath(import.meta.url)), "settingsPortal.py");

/**
 * What the page is told of the desktop's look now: its media features, and high contrast as the
 * attribute its sheets key on (the engine reports no prefers-contrast).
 */
export const mediaFeaturesScript = `return {
  dark: matchMedia("(prefers-color-scheme: dark)").matches,
  moreContrast: document.documentElement.getAttribute("data-contrast") === "more",
  reducedMotion: matchMedia("(prefers-reduced-motion: reduce)").matches,
}`;

function firstLine(child, what) {
  return new Promise((resolve, reject) => {
    let text = "";
    child.stdout.on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(text.slice(0, text.indexOf("\n")));
    });
    child.once("exit", (code) => reject(new Error(`${what} ended (${code}) before it was ready`)));
  });
}

/** A session bus under `root`, for the app, its driver and a scripted portal. */
export async function startSessionBus(root) {
  const daemon = spawn(
    "dbus-daemon",
    ["--session", "--nofork", "--nopidfile", "--print-address=1", `--address=unix:path=${path.join(root, "bus")}`],
    { stdio: ["ignore", "pipe", "ignore"], detached: true },
  );
  const address = await firstLine(daemon, "dbus-daemon");
  return { address, stop: () => stopGroup(daemon) };
}

/**
 * The desktop's Settings portal on `bus`, answering with `settings` ({namespace: {key: value in
 * GVariant text}}); `silent` takes every call and never answers. `change` sets one and signals it.
 */
export async function startSettingsPortal(bus, settings = {}, { silent = false } = {}) {
  // Debian's python3, whose GObject bindings bootstrap installs (a python3 earlier on PATH may lack them).
  const portal = spawn("/usr/bin/python3", [portalScript, JSON.stringify(settings), ...(silent ? ["--silent"] : [])], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: bus },
    stdio: ["pipe", "pipe", "inherit"],
    detached: true,
  });
  await firstLine(portal, "the scripted portal");
  return {
    change(namespace, key, value) {
      portal.stdin.write(`${JSON.stringify([namespace, key, value])}\n`);
    },
    stop: () => stopGroup(portal),
  };
}

/**
 * Writes GNOME keys where GSettings' key file backend reads them for an app whose config folder
 * is under `root` ({"org/gnome/desktop/interface": {"color-scheme": "'prefer-dark'"}}, values in
 * GVariant text), and gives the environment that makes the app use that backend.
 */
export async function writeGnomeKeys(root, groups) {
  const folder = path.join(root, "config", "glib-2.0", "settings");
  await mkdir(folder, { recursive: true });
  const text = Object.entries(groups)
    .map(([group, keys]) => [`[${group}]`, ...Object.entries(keys).map(([key, value]) => `${key}=${value}`)].join("\n"))
    .join("\n\n");
  await writeFile(path.join(folder, "keyfile"), `${text}\n`);
  return { GSETTINGS_BACKEND: "keyfile" };
}

/**
 * The machine's data folder (/usr/share) with its GSettings schemas but for `left` (schema ids),
 * for an app whose data folder is under `root`, and the environment that gives the app this one:
 * a desktop without gsettings-desktop-schemas. GTK and WebKit need GSettings of their own, so an
 * app cannot run with no schema at all, and WebKit's sandboxed web process must see them too: the
 * folder goes in the user's themes folder, which WebKit shows it. All else in it (icons, the
 * MIME database, fonts) stays the machine's, through links.
 */
export async function schemasWithout(root, left) {
  const system = "/usr/share";
  const share = path.join(root, "data", "themes", "share");
  const folder = path.join(share, "glib-2.0", "schemas");
  await mkdir(folder, { recursive: true });
  for (const name of await readdir(system)) {
    if (name !== "glib-2.0") await symlink(path.join(system, name), path.join(share, name));
  }
  const schemas = path.join(system, "glib-2.0", "schemas");
  for (const name of await readdir(schemas)) {
    const kept = name.endsWith(".xml") && !left.some((id) => name === `${id}.gschema.xml`);
    if (kept) await copyFile(path.join(schemas, name), path.join(folder, name));
  }
  await promisify(execFile)("glib-compile-schemas", [folder]);
  return { XDG_DATA_DIRS: share };
}
