// The page's side of the contract with the native host (contract/page-host.json): the commands
// its client calls and the limits it keeps. A change to either fails here until the file, and
// with it the host's side, agrees.
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { DIGEST_BYTES, DIGEST_DOCUMENTS, DIGEST_UNITS } from "../features/chat/chat";
import { createBackendClient } from "./client";
import { createEmptySnapshot, SNAPSHOT_LIMITS } from "./snapshot";

const contractFile = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../contract/page-host.json");
const contract = JSON.parse(readFileSync(contractFile, "utf8"));

const pageLimits: Record<string, number> = {
  "snapshot.sources": SNAPSHOT_LIMITS.sources,
  "snapshot.documents": SNAPSHOT_LIMITS.documents,
  "snapshot.people": SNAPSHOT_LIMITS.people,
  "snapshot.bodyUnits": SNAPSHOT_LIMITS.bodyUnits,
  "snapshot.bodyBytes": SNAPSHOT_LIMITS.bodyBytes,
  "prompt.contextDocuments": DIGEST_DOCUMENTS,
  "prompt.contextUnits": DIGEST_UNITS,
  "prompt.contextBytes": DIGEST_BYTES,
};

function stated(path: string): unknown {
  return path.split(".").reduce((value, key) => value?.[key], contract);
}

describe("the page keeps the contract with the host", () => {
  it("checks every limit the contract gives the page, and no other", () => {
    expect(["commands", ...Object.keys(pageLimits)].sort()).toEqual([...contract.sides.page].sort());
  });

  it.each(Object.entries(pageLimits))("%s is the contract's", (path, value) => {
    expect(value).toBe(stated(path));
  });

  it("calls exactly the contract's commands, one for each operation of the client", async () => {
    const called: string[] = [];
    const client = createBackendClient({
      __HALVORA_BRIDGE__: {
        async invoke(command) {
          called.push(command);
          return command === "run_local_prompt" ? "" : null;
        },
      },
    });
    await client.getPlatformStatus();
    await client.loadVault();
    await client.saveVault(createEmptySnapshot(new Date()));
    await client.forgetVault();
    await client.runLocalPrompt("", "");
    expect(called).toEqual(contract.commands);
  });
});
