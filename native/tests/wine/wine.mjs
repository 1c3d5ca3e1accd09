// The Windows build under Wine, for the tests in this folder. scripts/test-windows names the
// private Wine prefix and the folder of the Windows programs, and starts the tests inside a
// network namespace of their own; a test file skips itself, with this module's reason, when run
// any other way.
import { spawn, spawnSync } from "node:child_process";
import os from "node:os";
import path from "node:path";

const prefix = process.env.HALVORA_WINE_PREFIX;
const binDir = process.env.HALVORA_WINDOWS_BIN;

/** Why these tests cannot run here, or false when they can. */
export const wineUnavailable =
  prefix && binDir
    ? false
    : "HALVORA_WINE_PREFIX and HALVORA_WINDOWS_BIN are unset: run these tests through scripts/test-windows";

const wineEnv = {
  WINEPREFIX: prefix,
  WINEDEBUG: "-all",
  // No Mono or Gecko installer on a fresh prefix.
  WINEDLLOVERRIDES: "mscoree,mshtml=",
};

/**
 * A program run to its end without blocking this process (a scripted service in it must go on
 * answering). Gives the exit code with standard output and error as text. `env` adds to this
 * process's environment; an undefined value leaves that variable out.
 */
export function runProgram(command, args, { stdin, env = {} } = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: ["pipe", "pipe", "pipe"] });
    const stdout = [];
    const stderr = [];
    child.stdout.on("data", (chunk) => stdout.push(chunk));
    child.stderr.on("data", (chunk) => stderr.push(chunk));
    child.on("error", reject);
    child.on("close", (code) =>
      resolve({ code, stdout: Buffer.concat(stdout).toString("utf8"), stderr: Buffer.concat(stderr).toString("utf8") }),
    );
    child.stdin.end(stdin ?? "");
  });
}

function runQuietly(command, args) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { env: { ...process.env, ...wineEnv }, stdio: "ignore" });
    child.on("error", reject);
    child.on("exit", resolve);
  });
}

// One Wine session (the server and Wine's own services) for the whole test process, started
// without a test's pipes and ended when the process exits. A service that a session's first
// program starts keeps that program's standard output open, so each run that started its own
// session would wait seconds for it to wind down. Test files must therefore run one at a time,
// as scripts/test-windows runs them.
let session;
function wineSession() {
  session ??= (async () => {
    await runQuietly("wineserver", ["-p"]);
    process.on("exit", () => spawnSync("wineserver", ["-k"], { env: { ...process.env, ...wineEnv }, stdio: "ignore" }));
    await runQuietly("wine", ["wineboot"]);
  })();
  return session;
}

/** A Windows program under Wine (a path, or one of Wine's own such as `reg`), as runProgram. */
export async function runWindows(program, args, { stdin, env = {} } = {}) {
  await wineSession();
  return runProgram("wine", [program, ...args], { stdin, env: { ...wineEnv, ...env } });
}

/** halvora-invoke.exe under Wine, as runProgram; Wine hands the environment to the program. */
export function invokeWindows(args, options) {
  return runWindows(path.join(binDir, "halvora-invoke.exe"), args, options);
}

/**
 * The Windows user's local data directory inside the prefix: LocalAppData plus the application's
 * identifier (C:\users\<user>\AppData\Local\app.halvora.local). scripts/test-windows asks Wine
 * where LocalAppData is; without that, Wine names the user folder after $USER.
 */
export function windowsLocalDataDir() {
  const localAppData =
    process.env.HALVORA_WINE_LOCALAPPDATA ??
    path.join(prefix, "drive_c", "users", process.env.USER ?? os.userInfo().username, "AppData", "Local");
  return path.join(localAppData, "app.halvora.local");
}
