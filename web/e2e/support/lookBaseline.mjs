// The app as it was before the desktop's looks came, for comparing the default look with: this
// tree's shell (native/) with the page of an earlier commit compiled in, since the app serves
// only the page it embeds. Built in a build tree of its own, which later runs only update.
import { execFile } from "node:child_process";
import { mkdtemp, rm, symlink } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { repoRoot } from "./desktop.mjs";

const run = promisify(execFile);

/**
 * Builds `commit`'s web/ (with this checkout's installed packages) into `buildDir`/dist and this
 * tree's app around it in `buildDir`; gives the app's path.
 */
export async function buildAppWithPageOf(commit, buildDir) {
  // A name git could take for an option is no commit.
  if (commit.startsWith("-")) throw new Error(`not a commit: ${commit}`);
  const tree = await mkdtemp(path.join(os.tmpdir(), "halvora-baseline-"));
  const dist = path.resolve(repoRoot, buildDir, "dist");
  try {
    const archive = path.join(tree, "web.tar");
    await run("git", ["archive", `--output=${archive}`, commit, "web"], { cwd: repoRoot });
    await run("tar", ["-x", "-f", archive, "-C", tree]);
    await symlink(path.join(repoRoot, "web", "node_modules"), path.join(tree, "web", "node_modules"));
    await run("npx", ["vite", "build", "--outDir", dist, "--emptyOutDir", "--logLevel", "error"], { cwd: path.join(tree, "web") });
  } finally {
    await rm(tree, { recursive: true, force: true });
  }
  await run("cmake", ["-S", "native", "-B", buildDir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release", "-DHALVORA_TESTS=OFF", `-DHALVORA_DIST_DIR=${dist}`], { cwd: repoRoot });
  await run("cmake", ["--build", buildDir, "--target", "halvora-local"], { cwd: repoRoot, maxBuffer: 64 * 1024 * 1024 });
  return path.resolve(repoRoot, buildDir, "bin", "halvora-local");
}
