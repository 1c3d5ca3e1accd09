// Start-up time and memory of the real app beside the emptiest WebKitGTK window (GTK 4, one web
// view, a page whose one script posts a message to the host: native/bench/empty_window), both
// started the same way on one private display, alternating, several rounds, medians. The app is
// started twice each round: as on this machine, and as on a desktop that says nothing of its
// look, with no GNOME schema to read (and, like the other, no session bus, so no portal).
// Start-up: from just before exec to the first page message reaching the host, as each program
// marks it on standard error with the monotonic clock (the app only under
// HALVORA_MARK_FIRST_CALL). Memory: the PSS of the program's whole process tree (the program,
// WebKit's network process, the web process in its sandbox) two seconds later.
import { spawn, spawnSync } from "node:child_process";
import { mkdir, mkdtemp, readdir, readFile, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { setTimeout as sleep } from "node:timers/promises";
import { appBinary, emptyWindowBinary, sessionEnv, startXvfb, stopGroup } from "../e2e/support/desktop.mjs";
import { schemasWithout } from "../e2e/support/desktopLook.mjs";

const ROUNDS = 7;
const SETTLE_MS = 2000;
const STARTUP_TIMEOUT_MS = 60000;
const AIM = 1.1;
const MIB = 1024 * 1024;

// The app asks 127.0.0.1:11434 for a model service as it starts: in a network namespace of our
// own with only lo up, no real service of this machine answers and sways the figure.
function enterOwnNetwork() {
  if (process.env.HALVORA_BENCH_OWN_NETWORK) return;
  // As the test suites do: `unshare -n` as root, else `unshare -rn` where user namespaces are allowed.
  const candidates = process.getuid() === 0 ? [["-n"], ["-rn"]] : [["-rn"]];
  const unshare = candidates.find((flags) => spawnSync("unshare", [...flags, "true"]).status === 0);
  if (!unshare) {
    console.warn("!!! unshare is not permitted here: measuring on the machine's own loopback");
    return;
  }
  const self = fileURLToPath(import.meta.url);
  const run = spawnSync(
    "unshare",
    [...unshare, "sh", "-c", 'ip link set lo up && exec "$@"', "sh", process.execPath, self],
    { stdio: "inherit", env: { ...process.env, HALVORA_BENCH_OWN_NETWORK: "1" } },
  );
  process.exit(run.status ?? 1);
}

async function parentsByPid() {
  const parents = new Map();
  for (const entry of await readdir("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = await readFile(`/proc/${entry}/stat`, "utf8");
      // The name may hold spaces and parentheses: the fields after it start past the last ")".
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      parents.set(Number(entry), ppid);
    } catch {
      // ended while we looked
    }
  }
  return parents;
}

async function processTree(root) {
  const parents = await parentsByPid();
  const tree = [root];
  for (let i = 0; i < tree.length; i++) {
    for (const [pid, ppid] of parents) if (ppid === tree[i]) tree.push(pid);
  }
  return tree;
}

// PSS by kind of process, so the report can say where a difference lies, and its anonymous part:
// the shared libraries' part of PSS shrinks whenever other programs map the same libraries (other
// WebKit windows on a busy machine), the anonymous part does not.
async function treePss(root) {
  const byKind = { host: 0, web: 0, network: 0, other: 0 };
  let anonymous = 0;
  for (const pid of await processTree(root)) {
    try {
      const rollup = await readFile(`/proc/${pid}/smaps_rollup`, "utf8");
      const kib = (field) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(rollup)?.[1] ?? 0) * 1024;
      const comm = (await readFile(`/proc/${pid}/comm`, "utf8")).trim();
      const kind =
        pid === root ? "host" : comm.startsWith("WebKitWebProces") ? "web"
        : comm.startsWith("WebKitNetworkPr") ? "network" : "other";
      byKind[kind] += kib("Pss");
      anonymous += kib("Pss_Anon");
    } catch {
      // ended while we looked
    }
  }
  return { total: Object.values(byKind).reduce((a, b) => a + b, 0), byKind, anonymous };
}

function firstMessage(child) {
  return new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error(`no page message within ${STARTUP_TIMEOUT_MS} ms:\n${text}`)), STARTUP_TIMEOUT_MS);
    child.stderr.on("data", (chunk) => {
      text += chunk;
      const mark = /^first page message at (\d+) ns$/m.exec(text);
      if (mark) {
        clearTimeout(timer);
        resolve(BigInt(mark[1]));
      }
    });
    child.once("exit", (code, signal) => {
      clearTimeout(timer);
      reject(new Error(`ended (${code ?? signal}) before its first page message:\n${text}`));
    });
  });
}

async function measureOnce({ binary, withoutSchemas }, display) {
  const root = await mkdtemp(path.join(os.tmpdir(), "halvora-startup-"));
  for (const dir of ["home", "data", "config", "cache"]) await mkdir(path.join(root, dir));
  const schemas = withoutSchemas ? await schemasWithout(root, withoutSchemas) : {};
  const env = sessionEnv({ display, root, isolated: true, extra: { HALVORA_MARK_FIRST_CALL: "1", ...schemas } });
  const started = process.hrtime.bigint(); // the same monotonic clock the programs mark with
  const child = spawn(binary, [], { env, stdio: ["ignore", "ignore", "pipe"], detached: true });
  try {
    const marked = await firstMessage(child);
    const startupMs = Number(marked - started) / 1e6;
    await sleep(SETTLE_MS);
    return { startupMs, pss: await treePss(child.pid) };
  } finally {
    await stopGroup(child);
    await rm(root, { recursive: true, force: true });
  }
}

// A display collision with another test's Xvfb shows as a program that never gets its page up;
// one more try on a fresh display settles it.
async function measure(program, display) {
  try {
    return await measureOnce(program, display.current);
  } catch (error) {
    console.warn(`retrying ${path.basename(program.binary)} on a fresh display: ${error.message.split("\n")[0]}`);
    await display.restart();
    return measureOnce(program, display.current);
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

const verdict = (ratio) => (ratio <= AIM ? "met" : "not met");

async function main() {
  enterOwnNetwork();
  // The GNOME schemas the app reads its look from (gsettings-desktop-schemas), left out.
  const gnomeSchemas = ["org.gnome.desktop.interface", "org.gnome.desktop.a11y.interface"];
  const programs = {
    app: { binary: appBinary() },
    bare: { binary: appBinary(), withoutSchemas: gnomeSchemas },
    empty: { binary: emptyWindowBinary() },
  };
  let xvfb = await startXvfb();
  const display = {
    get current() {
      return xvfb.display;
    },
    async restart() {
      await xvfb.stop();
      xvfb = await startXvfb();
    },
  };
  const runs = { app: [], bare: [], empty: [] };
  try {
    for (let round = 0; round < ROUNDS; round++) {
      // Turning which goes first, so none always meets a machine another just warmed.
      const names = Object.keys(programs);
      const order = names.map((_, i) => names[(i + round) % names.length]);
      for (const name of order) runs[name].push(await measure(programs[name], display));
    }
  } finally {
    await xvfb.stop();
  }

  const startup = (name) => median(runs[name].map((run) => run.startupMs));
  const pss = (name, kind) => median(runs[name].map((run) => (kind ? run.pss.byKind[kind] : run.pss.total))) / MIB;
  const timeRatio = startup("app") / startup("empty");
  const pssRatio = pss("app") / pss("empty");
  console.log(`medians of ${ROUNDS} alternating rounds, each program on fresh folders`);
  console.log(
    `start-up (exec to first page message): app ${startup("app").toFixed(0)} ms vs empty window ` +
      `${startup("empty").toFixed(0)} ms = ${timeRatio.toFixed(2)}x (aim <= ${AIM}x: ${verdict(timeRatio)})`,
  );
  const bareRatio = startup("bare") / startup("empty");
  console.log(
    `  with no portal and no GNOME schema: app ${startup("bare").toFixed(0)} ms vs empty window ` +
      `${startup("empty").toFixed(0)} ms = ${bareRatio.toFixed(2)}x (aim <= ${AIM}x: ${verdict(bareRatio)})`,
  );
  console.log(
    `PSS of the process tree ${SETTLE_MS / 1000} s later: app ${pss("app").toFixed(0)} MiB vs empty window ` +
      `${pss("empty").toFixed(0)} MiB = ${pssRatio.toFixed(2)}x (aim <= ${AIM}x: ${verdict(pssRatio)})`,
  );
  const anonymous = (name) => median(runs[name].map((run) => run.pss.anonymous)) / MIB;
  console.log(
    `  of which anonymous: app ${anonymous("app").toFixed(0)} MiB vs empty window ${anonymous("empty").toFixed(0)} MiB = ` +
      `${(anonymous("app") / anonymous("empty")).toFixed(2)}x`,
  );
  for (const kind of ["host", "web", "network", "other"]) {
    console.log(`  ${kind.padEnd(8)} app ${pss("app", kind).toFixed(1)} MiB, empty window ${pss("empty", kind).toFixed(1)} MiB`);
  }
}

await main();
