// The runtime commands of the Windows build under Wine, against the scripted model service on
// 127.0.0.1:11434: the WinHTTP client puts the Linux client's bytes on the wire, platform status
// reports the Windows facts and finds the sidecar files in LocalAppData, and the client's limits
// reach the commands as their own sentences.
import assert from "node:assert/strict";
import { mkdir, mkdtemp, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { after, before, beforeEach, describe, test } from "node:test";

import { invokeBinary } from "../../../web/e2e/support/desktop.mjs";
import { startFakeOllama } from "../../../web/e2e/support/fakeOllama.mjs";
import { sharedNetwork } from "../../../web/e2e/support/networkNamespace.mjs";
import { invokeWindows, runProgram, wineUnavailable, windowsLocalDataDir } from "./wine.mjs";

const skip = wineUnavailable || (await sharedNetwork());
// Neither platform may pick up a model override from the shell that runs the tests.
const noOverride = { LIORO_LOCAL_MODEL: undefined };
const gemma = { name: "gemma3:4b", model: "gemma3:4b", size: 3338801804, details: {} };

// The one platform text in a request is the system prompt, which names the machine: "this
// Windows PC" on Windows, "this computer" on Linux. The Linux request with the Windows words put
// in, and its length to match, is what WinHTTP must send, byte for byte (as latin1 text, one
// character per byte).
function withWindowsWords(request) {
  const [head, body] = request.split(/(?<=\r\n\r\n)/);
  if (!head.startsWith("POST")) return request;
  const windowsBody = body.replace("running privately on this computer.", "running privately on this Windows PC.");
  assert.notEqual(windowsBody, body, "the Linux request carries the Linux system prompt");
  return head.replace(/Content-Length: \d+/, `Content-Length: ${windowsBody.length}`) + windowsBody;
}

describe("runtime commands of halvora-invoke.exe under Wine", { skip }, () => {
  let ollama;
  let linuxHome;

  before(async () => {
    ollama = await startFakeOllama({ recordRaw: true });
    linuxHome = await mkdtemp(path.join(os.tmpdir(), "halvora-wine-runtime-"));
  });
  after(async () => {
    await ollama?.close();
    if (linuxHome) await rm(linuxHome, { recursive: true, force: true });
  });
  beforeEach(async () => {
    ollama.intercept = null;
    ollama.models = [gemma];
    ollama.requests.length = 0;
    const dataDir = windowsLocalDataDir();
    await rm(path.join(dataDir, "runtime"), { recursive: true, force: true });
    await rm(path.join(dataDir, "models"), { recursive: true, force: true });
  });

  async function promptWindows(prompt, context = "") {
    return invokeWindows(["run_local_prompt", "-"], { stdin: JSON.stringify({ prompt, context }), env: noOverride });
  }

  test("run_local_prompt gives the reply, and its requests are the Linux client's bytes", async () => {
    ollama.reply = "  Hallo — from the model on this PC.\n";
    // Text outside ASCII, quotes, a tab and line feeds, so the body's escaping shows too.
    const args = JSON.stringify({ prompt: ' Wie geht\'s — 日本? "Kyoto"\n', context: "Trip notes\tKyoto\nπ ≈ 3.14" });

    const sentBefore = ollama.rawConnections.length;
    const linux = await runProgram(invokeBinary(), ["run_local_prompt", "-"], {
      stdin: args,
      env: { ...noOverride, XDG_DATA_HOME: linuxHome, XDG_CONFIG_HOME: linuxHome },
    });
    assert.equal(linux.code, 0, linux.stderr);
    const linuxBytes = ollama.rawConnections.slice(sentBefore);

    const windows = await invokeWindows(["run_local_prompt", "-"], { stdin: args, env: noOverride });
    assert.equal(windows.code, 0, windows.stderr);
    assert.equal(JSON.parse(windows.stdout), "Hallo — from the model on this PC.");
    const windowsBytes = ollama.rawConnections.slice(sentBefore + linuxBytes.length);

    // One connection per request: the model list, then the generate request.
    const linuxRequests = linuxBytes.map((bytes) => bytes.toString("latin1"));
    assert.deepEqual(
      linuxRequests.map((request) => request.split("\r\n")[0]),
      ["GET /api/tags HTTP/1.1", "POST /api/generate HTTP/1.1"],
    );
    assert.deepEqual(
      windowsBytes.map((bytes) => bytes.toString("latin1")),
      linuxRequests.map(withWindowsWords),
    );
  });

  // What Ollama lists, the paths under the local data directory (a trailing slash makes a
  // folder), then sidecarFound, modelConfigured, runtimeProvider and modelName.
  const both = ["runtime/llama-cli.exe", "models/active.gguf"];
  const statusCases = [
    ["no model and no sidecar", [], [], false, false, "unavailable", null],
    ["only the executable", [], ["runtime/llama-cli.exe"], true, false, "bundled_llama_cpp", null],
    ["the executable and the model file", [], both, true, true, "bundled_llama_cpp", "active.gguf"],
    ["a folder named llama-cli.exe", [], ["runtime/llama-cli.exe/", "models/active.gguf"], false, false, "unavailable", null],
    ["active.gguf inside runtime", [], ["runtime/llama-cli.exe", "runtime/active.gguf"], true, false, "bundled_llama_cpp", null],
    ["an Ollama model beside both sidecar files", [gemma], both, true, true, "ollama_loopback", "gemma3:4b"],
  ];

  for (const [name, models, paths, found, configured, provider, model] of statusCases) {
    test(`platform_status with ${name}`, async () => {
      ollama.models = models;
      for (const relative of paths) {
        const target = path.join(windowsLocalDataDir(), relative);
        if (relative.endsWith("/")) {
          await mkdir(target, { recursive: true });
        } else {
          await mkdir(path.dirname(target), { recursive: true });
          await writeFile(target, "stand-in");
        }
      }
      const status = await invokeWindows(["platform_status"], { env: noOverride });
      assert.equal(status.code, 0, status.stderr);
      // The whole text, so that the members' order counts too.
      assert.equal(
        status.stdout.trim(),
        JSON.stringify({
          os: "windows",
          windows: true,
          persistenceAvailable: true,
          encryptionMode: "windows_dpapi_current_user",
          networkAccess: "frontend_blocked_backend_loopback_only",
          sidecarFound: found,
          modelConfigured: configured,
          runtimeProvider: provider,
          modelName: model,
        }),
      );
    });
  }

  const tags = (request) => request.method === "GET" && request.url === "/api/tags";
  const generate = (request) => request.method === "POST" && request.url === "/api/generate";
  const json = (response, status, value, headers = {}) => {
    response.writeHead(status, { "Content-Type": "application/json", ...headers });
    response.end(JSON.stringify(value));
  };

  const limitCases = [
    {
      name: "a model list whose answer never comes within the 3-second limit",
      answer: (request) => tags(request),
      sentence: "Lioro could not reach the local Ollama service.",
    },
    {
      // WinHTTP's own limits are per read; the call's one limit must still end this.
      name: "a model list that trickles in a byte at a time past the limit",
      answer: (request, response) => {
        if (!tags(request)) return false;
        response.writeHead(200, { "Content-Type": "application/json", "Content-Length": "100000" });
        const drip = setInterval(() => response.write(" "), 100);
        response.on("close", () => clearInterval(drip));
        return true;
      },
      sentence: "Lioro could not reach the local Ollama service.",
    },
    {
      name: "a redirect to a full model list, which is not followed",
      answer: (request, response) => {
        if (request.url === "/api/moved") json(response, 200, { models: [gemma] });
        else if (tags(request)) json(response, 302, {}, { Location: `http://127.0.0.1:${ollama.port}/api/moved` });
        else return false;
        return true;
      },
      sentence: "Lioro could not read Ollama's local model list.",
      requests: ["/api/tags"],
    },
    {
      name: "a reply with status 500, however readable its body",
      answer: (request, response) => {
        if (!generate(request)) return false;
        json(response, 500, { response: "An answer after all." });
        return true;
      },
      sentence: "Lioro's local model did not finish that reply.",
    },
    {
      name: "a reply of 70,000 bytes",
      answer: (request, response) => {
        if (!generate(request)) return false;
        json(response, 200, { response: "y".repeat(69_980) });
        return true;
      },
      sentence: "Lioro could not read the local model response.",
    },
  ];

  for (const { name, answer, sentence, requests } of limitCases) {
    // A client that outlives its limit fails here instead of holding the run for hours.
    test(`run_local_prompt against ${name}`, { timeout: 30_000 }, async () => {
      ollama.intercept = answer;
      const result = await promptWindows("Hi");
      // What the client printed and asked for, since under Wine 10 this case has now and then exited 0.
      const seen = { stdout: result.stdout, stderr: result.stderr, requests: ollama.requests.map((request) => request.url) };
      assert.equal(result.code, 1, JSON.stringify(seen));
      assert.equal(result.stderr.trim(), sentence);
      if (requests) {
        assert.deepEqual(
          ollama.requests.map((request) => request.url),
          requests,
        );
      }
    });
  }
});
