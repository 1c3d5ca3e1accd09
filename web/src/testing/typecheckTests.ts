// The tests and their helpers are left out of the app's type-check (tsconfig.json), so the test
// run checks them against tsconfig.test.json before any test runs: a test that no longer fits
// the code it tests fails here rather than passing on a stale shape.
import { execFileSync } from "node:child_process";
import { fileURLToPath } from "node:url";

const web = fileURLToPath(new URL("../..", import.meta.url));

export default function typecheckTests(): void {
  execFileSync("node_modules/.bin/tsc", ["--noEmit", "-p", "tsconfig.test.json"], { cwd: web, stdio: "inherit" });
}
