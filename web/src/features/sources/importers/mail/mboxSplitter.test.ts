// @vitest-environment node
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { mailKindOf } from "./mailKind";
import { createMboxSplitter, type SplitMessage } from "./mboxSplitter";

const samples = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../../../../../shared/fixtures/mail");
const bytesOf = (name: string): Uint8Array => new Uint8Array(fs.readFileSync(path.join(samples, name)));
const text = (bytes: Uint8Array | null): string | null => (bytes === null ? null : new TextDecoder("latin1").decode(bytes));

// Splits `bytes` handed over in the slices that `cuts` (offsets) make.
function split(bytes: Uint8Array, cuts: readonly number[], maxMessageBytes?: number): { start: number; end: number; time: number | null; text: string | null }[] {
  const found: SplitMessage[] = [];
  const splitter = createMboxSplitter((message) => found.push(message), maxMessageBytes);
  let from = 0;
  for (const cut of [...cuts, bytes.length]) {
    splitter.push(bytes.slice(from, cut));
    from = cut;
  }
  splitter.end();
  return found.map((message) => ({ start: message.start, end: message.end, time: message.separatorTime, text: text(message.bytes) }));
}

describe("splitting an mbox into messages", () => {
  it.each([
    ["formail.mbox", 6],
    ["python-mailbox.mbox", 6],
    ["mexport-mboxrd.mbox", 6],
    ["takeout-like.mbox", 9],
    ["thunderbird-imap-like.mbox", 3],
  ])("%s: the same messages wherever the slices are cut, a separator cut in two included", (name, count) => {
    const bytes = bytesOf(name);
    const whole = split(bytes, []);
    expect(whole).toHaveLength(count);
    for (const message of whole) expect(text(bytes.subarray(message.start, message.end))).toBe(message.text);
    for (let cut = 1; cut < bytes.length; cut++) expect(split(bytes, [cut])).toEqual(whole);
    expect(split(bytes, Array.from({ length: bytes.length - 1 }, (_, at) => at + 1))).toEqual(whole);
  });

  it("reads each separator's date, with or without its zone", () => {
    const times = (name: string) => split(bytesOf(name), []).map((message) => (message.time === null ? null : new Date(message.time).toISOString()));
    expect(times("takeout-like.mbox")[0]).toBe("2018-10-11T17:55:17.000Z");
    expect(times("thunderbird-imap-like.mbox")).toEqual(["2022-07-05T18:44:15.000Z", "2022-07-06T09:00:00.000Z", "2022-07-07T09:00:00.000Z"]);
  });

  it("parts messages only at date-shaped lines", () => {
    const mbox = [
      "From ada@example.org Mon Mar  4 09:12:00 2024",
      "Subject: one",
      "",
      "From here on, a line that begins so.",
      "From ada@example.org some day",
      "From: not a separator either",
      "From - Tue, Mar 05 10:00:00 2024",
      "Subject: two",
      "",
      "body",
    ].join("\n");
    const messages = split(new TextEncoder().encode(mbox), []);
    expect(messages.map((message) => message.text?.split("\n")[0])).toEqual(["Subject: one", "Subject: two"]);
  });

  it("hands over a message past the cap without its bytes, and goes on after it", () => {
    const mbox = new TextEncoder().encode(["From a Mon Mar  4 09:12:00 2024", "Subject: big", "", "x".repeat(200), "From b Mon Mar  4 09:13:00 2024", "Subject: small", ""].join("\n"));
    const messages = split(mbox, [40, 90, 150], 100);
    expect(messages.map((message) => message.text)).toEqual([null, "Subject: small\n"]);
    expect(messages[0].end).toBe(messages[1].start - "From b Mon Mar  4 09:13:00 2024\n".length);
  });
});

describe("what kind of file a picked file is", () => {
  const head = (text: string): Uint8Array => new TextEncoder().encode(text);
  it.each([
    ["an mbox", bytesOf("takeout-like.mbox"), "Takeout/Mail/All mail Including Spam and Trash.mbox", "mbox"],
    ["Thunderbird's extension-less folder file", bytesOf("thunderbird-imap-like.mbox"), "ImapMail/example/Sent", "mbox"],
    ["a Maildir file", bytesOf("mutt-maildir/cur/1797541736.19564_1.vm:2,S"), "Mail/cur/1797541736.19564_1.vm:2,S", "message"],
    ["a saved message", head("Return-Path: <ada@example.org>\r\nFrom: Ada <ada@example.org>\r\nSubject: hi\r\n\r\nhello\r\n"), "Downloads/hi.eml", "message"],
    ["a calendar", bytesOf("google-like.ics"), "google-like.ics", null],
    ["an address book", bytesOf("khard.vcf"), "khard.vcf", null],
    ["Thunderbird's summary file", head("// <!-- <mdb:mork:z v=\"1.4\"/> -->\n< <(a=c)> // (f=iso-8859-1)\n"), "ImapMail/example/Sent.msf", null],
    ["a text that begins with From", head("From the desk of Ada\nDear all,\n"), "notes.txt", null],
    ["an empty file", new Uint8Array(0), "Mail/Sent", null],
  ])("%s", (_case, bytes, where, kind) => {
    expect(mailKindOf(bytes, where)).toBe(kind);
  });
});
