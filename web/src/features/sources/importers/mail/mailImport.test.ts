import { readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { zipSync } from "fflate";
import { describe, expect, it } from "vitest";
import { importFiles } from "../importFiles";
import { newPseudonymKey } from "../../../../core/pseudonym";
import { mailTexts } from "./mailTexts";

const here = path.dirname(fileURLToPath(import.meta.url));
const fixtures = path.resolve(here, "../../../../../e2e/fixtures/mail");
const NOW = new Date("2026-12-17T12:00:00Z");

const file = (relative: string, name = path.basename(relative)) => new File([readFileSync(path.join(fixtures, relative))], name);
const calendar = () => readdirSync(path.join(fixtures, "calendar-khal")).map((name) => file(`calendar-khal/${name}`));
const picked = () => [file("sent-mutt.mbox"), ...calendar(), file("contacts-abook.vcf")];
const KEY = newPseudonymKey();
const run = (files: File[], choices = {}, signal?: AbortSignal) => importFiles("mail", files, NOW, () => {}, "linux", KEY, choices, signal);

describe("the mail card's door", () => {
  it("asks whose mail it is, then gives a receipt each for mail, calendar and contacts, and one person from all three", async () => {
    const asked = await run(picked());
    expect(asked).toEqual({ results: [], likelyOwnAddress: "robin@example.net" });

    const { results } = await run(picked(), { ownAddresses: ["robin@example.net"] });
    expect(results.map(({ source }) => [source.kind, source.recordCount, source.documentCount])).toEqual([
      ["email", 6, 12],
      ["calendar", 8, 5],
      ["contacts", 7, 0],
    ]);
    const found = results.map((result) => (result.findings ?? []).map((person) => `${person.name} ${person.evidenceCount}`));
    expect(found).toEqual([
      expect.arrayContaining(["Mara Lindqvist 4", "Jonas Weber 3", "佐藤 花子 2", "Élodie Marchand 1"]),
      expect.arrayContaining(["Mara Lindqvist 7", "Jonas Weber 6", "佐藤 花子 1"]),
      expect.arrayContaining(["Mara Lindqvist 1", "Jonas Weber 1", "佐藤 花子 1", "Élodie Marchand 1"]),
    ]);
    expect(JSON.stringify(results)).not.toMatch(/Piet|@/);
  });

  it("answered no, keeps the calendar and address book and no mail", async () => {
    const { results } = await run(picked(), { ownAddresses: [] });
    expect(results.map(({ source }) => source.kind)).toEqual(["calendar", "contacts"]);
  });

  // Without the user's mail, nothing says which attendee they are: their own decline counts.
  it("reads a calendar export's zip as its files", async () => {
    const zip = zipSync(Object.fromEntries(readdirSync(path.join(fixtures, "calendar-khal")).map((name) => [`calendar/${name}`, readFileSync(path.join(fixtures, "calendar-khal", name))])));
    const { results } = await run([new File([zip as BlobPart], "calendar.zip")]);
    expect(results.map(({ source }) => [source.kind, source.recordCount])).toEqual([["calendar", 9]]);
  });

  it.each([
    ["a file that is none of these, among good ones", () => [...calendar(), new File(["just words"], "notes.txt")], mailTexts.notReadable("notes.txt")],
    ["a zip with none of these inside", () => [new File([zipSync({ "a.txt": new TextEncoder().encode("hello") }) as BlobPart], "photos.zip")], mailTexts.notReadable("photos.zip")],
    ["nothing at all", () => [] as File[], mailTexts.nothingFound],
  ])("refuses %s, saving nothing", async (_, files, sentence) => {
    await expect(run(files())).rejects.toThrow(sentence);
  });


  it("stops when cancelled", async () => {
    const cancel = new AbortController();
    cancel.abort();
    await expect(run(picked(), {}, cancel.signal)).rejects.toMatchObject({ name: "AbortError" });
  });
});
