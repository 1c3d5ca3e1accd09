// @vitest-environment node
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { newPseudonymKey } from "../../../core/pseudonym";
import { importFiles } from "./importFiles";

const fixtures = new URL("../../../../bench/fixtures/people/", import.meta.url);
const labels = JSON.parse(readFileSync(new URL("labels.json", fixtures), "utf8")) as { secrets: string[] };
const packageZip = () => new File([readFileSync(new URL("discord-package.zip", fixtures))], "package.zip", { type: "application/zip" });
const NOW = new Date("2026-12-17T12:00:00Z");

describe("the people an import found, made fit to keep", () => {
  it("recognises the same conversation again under the vault's key, and by nothing of the package", async () => {
    const key = newPseudonymKey();
    const only = async (peopleKey: string) => (await importFiles("discord", [packageZip()], NOW, () => {}, "preview", peopleKey)).results[0];
    const first = await only(key);
    const again = await only(key);
    const other = await only(newPseudonymKey());
    const keys = (result: typeof first) => result.findings?.map((finding) => finding.key) ?? [];
    expect(keys(first)).toHaveLength(4);
    expect(keys(again)).toEqual(keys(first));
    expect(keys(other).filter((one) => keys(first).includes(one))).toEqual([]);
    expect(first.findings?.map(({ name, evidenceCount, counts }) => [name, evidenceCount, counts])).toEqual([
      ["Maya", 18, "sent"],
      ["Jonas", 10, "sent"],
      [null, 8, "sent"],
      [null, 4, "sent"],
    ]);
    expect(first).not.toHaveProperty("found");
    const kept = JSON.stringify(first);
    for (const secret of labels.secrets) expect(kept).not.toContain(secret);
  });

  it("keeps no one without a key to keep them under", async () => {
    const [result] = (await importFiles("discord", [packageZip()], NOW, () => {}, "preview")).results;
    expect(result.findings).toBeUndefined();
    expect(result).not.toHaveProperty("found");
  });
});
