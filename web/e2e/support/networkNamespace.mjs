// Tests that listen on loopback (a scripted model service on 11434, a web server on port 80) must
// never meet a real service of the user's, so they run only in a network namespace of their own
// (`unshare -rn`, as scripts/test-all starts the desktop suite).
import { readFile, readlink } from "node:fs/promises";

const reason = "needs a network namespace of its own: run it under `unshare -rn` with lo up";

/** A reason to skip while this process shares the machine's network, else false. */
export async function sharedNetwork() {
  const mine = await readlink("/proc/self/ns/net");
  const machine = await readlink("/proc/1/ns/net").catch(() => null);
  if (machine !== null) return mine === machine ? reason : false;
  // Where the first process is out of sight, a namespace of one's own shows only its loopback.
  const table = await readFile("/proc/self/net/dev", "utf8");
  const devices = table.split("\n").slice(2).map((line) => line.split(":")[0].trim()).filter(Boolean);
  return devices.every((device) => device === "lo") ? false : reason;
}
