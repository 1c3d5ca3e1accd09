// @vitest-environment node
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { readContacts } from "./contactCards";

const FIXTURES = new URL("../../../../../../../shared/fixtures/mail/", import.meta.url);
const sample = (name: string) => new Uint8Array(readFileSync(new URL(name, FIXTURES)));
const bytesOf = (text: string) => new TextEncoder().encode(text);
const latin1 = (text: string) => Uint8Array.from(text, (character) => character.charCodeAt(0));

describe("readContacts over the samples", () => {
  it.each([
    {
      sample: "khard.vcf",
      cards: [
        // khard writes the given name first in FN; N gives the order the name is written in.
        { names: ["太郎 山田", "山田太郎", "Taro"], addresses: ["taro@example.jp"] },
        { names: ["Jürgen Müller", "Jogi"], addresses: ["jm@example.de"] },
      ],
      skipped: 0,
    },
    { sample: "abook.vcf", cards: [{ names: ["Carol Singer", "Caz"], addresses: ["carol@example.com"] }], skipped: 0 },
    {
      sample: "android-21.vcf",
      // The soft line break falls between the two bytes of "ü".
      cards: [
        { names: ["Test Entry Öäü"], addresses: [] },
        { names: ["Mum"], addresses: [] },
      ],
      skipped: 0,
    },
    { sample: "apple-30.vcf", cards: [{ names: ["Chidi Okafor"], addresses: [] }], skipped: 0 },
    // The second card has no name at all.
    { sample: "google-30.vcf", cards: [{ names: ["Zoë Alvarez", "Zo"], addresses: ["zoe@example.org", "zoe.work@example.com"] }], skipped: 1 },
  ])("$sample", ({ sample: name, cards, skipped }) => {
    const reading = readContacts(sample(name));
    expect(reading).toEqual({ cards, skipped });
    // Photos, phone numbers, organisations and ids are never read.
    expect(JSON.stringify(reading)).not.toMatch(/tkyu|\+\d|555|Example Ltd|03z4q|myContacts/);
  });
});

describe("readContacts", () => {
  it.each([
    {
      case: "ISO-8859-1 in quoted-printable, a byte order mark, escapes and a group",
      bytes: bytesOf(
        "\uFEFFBEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1;QUOTED-PRINTABLE:Jos=E9;Ana\r\nNICKNAME:Ana\\, la jefa,Anita\r\nitem2.EMAIL;INTERNET:mailto:Ana@Example.ES\r\nEND:VCARD\r\n",
      ),
      cards: [{ names: ["Ana José", "Ana, la jefa", "Anita"], addresses: ["ana@example.es"] }],
      skipped: 0,
    },
    {
      case: "Windows code page bytes with no charset named, LF line ends, a folded name",
      bytes: latin1("BEGIN:VCARD\nFN:J\xfcrgen \n M\xfcller\nEND:VCARD\n"),
      cards: [{ names: ["Jürgen Müller"], addresses: [] }],
      skipped: 0,
    },
    {
      case: "a card with no END, one whose only names are an address and a phone number",
      bytes: bytesOf(
        "BEGIN:VCARD\r\nFN:Cut Off\r\nBEGIN:VCARD\r\nFN:bob@example.net\r\nN:;+49 170 1111111;;;\r\nEMAIL:bob@example.net\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Whole\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:Trailing\r\n",
      ),
      cards: [{ names: ["Whole"], addresses: [] }],
      skipped: 3,
    },
  ])("$case", ({ bytes, cards, skipped }) => {
    expect(readContacts(bytes)).toEqual({ cards, skipped });
  });
});
