// The app as it would be without the desktop's looks, for comparing the default look with: this
// tree's page with the commits that brought the looks taken back out, compiled into this tree's
// shell (native/), since the app serves only the page it embeds. Taking them out of this tree,
// rather than building the page from before them, leaves in all that came since (screens that
// changed for other reasons) so that what differs is the looks' doing alone. Built in a build
// tree of its own, which later runs only update.
import { execFile } from "node:child_process";
import { mkdtemp, rm, symlink } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import { repoRoot } from "./desktop.mjs";

const run = promisify(execFile);

/**
 * Builds HEAD's web/ without what `commits` changed in the page (each taken back out, the latest
 * first, with this checkout's installed packages) into `buildDir`/dist and this tree's app around
 * it in `buildDir`; gives the app's path.
 */
export async function buildAppWithout(commits, buildDir) {
  // A name git could take for an option is no commit.
  const option = commits.find((commit) => commit.startsWith("-"));
  if (option) throw new Error(`not a commit: ${option}`);
  const tree = await mkdtemp(path.join(os.tmpdir(), "halvora-baseline-"));
  const dist = path.resolve(repoRoot, buildDir, "dist");
  try {
    const archive = path.join(tree, "web.tar");
    await run("git", ["archive", `--output=${archive}`, "HEAD", "web"], { cwd: repoRoot });
    await run("tar", ["-x", "-f", archive, "-C", tree]);
    for (const commit of [...commits].reverse()) {
      const patch = path.join(tree, `${commit}.patch`);
      await run("git", ["diff", `--output=${patch}`, `${commit}^`, commit, "--", "web/src", "web/index.html"], { cwd: repoRoot });
      await run("git", ["apply", "--reverse", patch], { cwd: tree });
    }
    await symlink(path.join(repoRoot, "web", "node_modules"), path.join(tree, "web", "node_modules"));
    await run("npx", ["vite", "build", "--outDir", dist, "--emptyOutDir", "--logLevel", "error"], { cwd: path.join(tree, "web") });
  } finally {
    await rm(tree, { recursive: true, force: true });
  }
  await run("cmake", ["-S", "native", "-B", buildDir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release", "-DHALVORA_TESTS=OFF", `-DHALVORA_DIST_DIR=${dist}`], { cwd: repoRoot });
  await run("cmake", ["--build", buildDir, "--target", "halvora-local"], { cwd: repoRoot, maxBuffer: 64 * 1024 * 1024 });
  return path.resolve(repoRoot, buildDir, "bin", "halvora-local");
}
