// Serves the built page from dist/ on 127.0.0.1 under the same content policy the desktop shell
// sends, so a preview run sees the policy violations the app would.
import { createHash } from "node:crypto";
import { readFile, readdir } from "node:fs/promises";
import { createServer } from "node:http";
import { extname, join, normalize, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

// The page of a build tree of one's own (HALVORA_BUILD_DIR/dist, the tree whose programs the
// desktop tests run) when that is set, else the shared dist/.
const repoRoot = fileURLToPath(new URL("../../..", import.meta.url));
export const distDir = process.env.HALVORA_BUILD_DIR
  ? resolve(repoRoot, process.env.HALVORA_BUILD_DIR, "dist")
  : resolve(repoRoot, "dist");

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".json": "application/json",
};

// The Linux shell's policy (native/src/shell_core/content_policy.h).
const basePolicy =
  "default-src 'self'; connect-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; font-src 'self'; object-src 'none'; frame-src 'none'; base-uri 'self'";

async function scriptHashes(root) {
  const assets = join(root, "assets");
  const names = (await readdir(assets)).filter((name) => name.endsWith(".js"));
  const hashes = [];
  for (const name of names) {
    const digest = createHash("sha256").update(await readFile(join(assets, name))).digest("base64");
    hashes.push(`'sha256-${digest}'`);
  }
  return hashes;
}

export async function startStaticServer(root = distDir) {
  const policy = `${basePolicy}; script-src 'self' ${(await scriptHashes(root)).join(" ")}`;
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url ?? "/", "http://127.0.0.1").pathname);
    let file = normalize(join(root, path === "/" ? "index.html" : path));
    // Paths that leave the folder, or name nothing in it, get the page, as in the app.
    if (!file.startsWith(root + sep)) file = join(root, "index.html");
    let body;
    try {
      body = await readFile(file);
    } catch {
      file = join(root, "index.html");
      body = await readFile(file);
    }
    const type = types[extname(file)] ?? "application/octet-stream";
    const headers = { "content-type": type, "cache-control": "no-store" };
    if (type.startsWith("text/html")) headers["content-security-policy"] = policy;
    response.writeHead(200, headers);
    response.end(body);
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((done) => server.close(done)),
  };
}
