// @vitest-environment node
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { MailReading, PickedFile } from "./mailTypes";
import { readMailboxes } from "./sentMail";

const samples = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../../../../../shared/fixtures/mail");
const NOW = new Date("2027-01-15T12:00:00Z");

function sample(name: string): PickedFile {
  return { file: new Blob([fs.readFileSync(path.join(samples, name))]), path: name };
}

const maildir = (): PickedFile[] => fs.readdirSync(path.join(samples, "mutt-maildir/cur")).map((name) => sample(`mutt-maildir/cur/${name}`));
const picked = (text: string | Uint8Array<ArrayBuffer>, where = "Mail/Local Folders/Archive"): PickedFile => ({ file: new Blob([text]), path: where });

function read(files: PickedFile[], ownAddresses: string[] = [], extra: Partial<Parameters<typeof readMailboxes>[1]> = {}): Promise<MailReading> {
  return readMailboxes(files, { ownAddresses, now: NOW, onProgress: () => {}, ...extra });
}

const texts = (reading: MailReading): string[] => reading.sent.map((message) => message.text).sort();
const names = (reading: MailReading): Record<string, number> => Object.fromEntries(reading.recipients.map((one) => [one.name, one.count]));

// What mutt wrote: the same nine sent copies in each sample, as each program keeps them.
const THURSDAY = "Thanks Bob, Thursday works. From the station it is a short walk.";
const COLOGNE = "Grüße aus Köln, bis bald!";
const FLOWED =
  "This is a deliberately long paragraph written to check how a real mail program wraps text when format=flowed is on, so the reader can join the soft breaks back into one line again.";
const JAPANESE = "日本語のメールです。よろしくお願いします。";
const CHINESE = "你好，周末见。";
const ESCAPES = "Plain, not flowed. From here a line starts with From.";
const ALL_NINE = [THURSDAY, COLOGNE, FLOWED, JAPANESE, COLOGNE, ESCAPES, "hello", "Hi team, Notes attached & agreed.", CHINESE].sort();
const FIRST_SIX_PEOPLE = { "Bob Builder": 1, "Jürgen Müller": 1, "山田 太郎": 1, Dana: 1, Erin: 1 };
const ALL_PEOPLE = { ...FIRST_SIX_PEOPLE, Erin: 2, Li: 1 };

describe("the samples, as each program writes sent mail", () => {
  it.each([
    ["mutt's Maildir, from the user's address", maildir, ["ada@example.org"], { messages: 9, sentCount: 9, texts: ALL_NINE, people: ALL_PEOPLE }],
    ["formail's mboxo: an escaped line and one that began with >From read alike", () => [sample("formail.mbox")], ["Ada@Example.org"],
      { messages: 6, sentCount: 6, texts: [THURSDAY, COLOGNE, FLOWED, JAPANESE, COLOGNE, `${ESCAPES} From there one already quoted.`].sort(), people: FIRST_SIX_PEOPLE }],
    ["Python's mboxo with MAILER-DAEMON separators", () => [sample("python-mailbox.mbox")], ["ada@example.org"],
      { messages: 6, sentCount: 6, texts: [THURSDAY, COLOGNE, FLOWED, JAPANESE, COLOGNE, `${ESCAPES} From there one already quoted.`].sort(), people: FIRST_SIX_PEOPLE }],
    ["mexport's mboxrd, unescaped exactly", () => [sample("mexport-mboxrd.mbox")], ["ada@example.org"],
      { messages: 6, sentCount: 6, texts: [THURSDAY, COLOGNE, FLOWED, JAPANESE, COLOGNE, ESCAPES].sort(), people: FIRST_SIX_PEOPLE }],
    ["Takeout's Sent label, with no address given", () => [sample("takeout-like.mbox")], [], { messages: 9, sentCount: 9, texts: ALL_NINE, people: ALL_PEOPLE }],
    ["Thunderbird's IMAP store: an unescaped From line, two deleted messages", () => [sample("thunderbird-imap-like.mbox")], ["ada@example.org"],
      { messages: 3, sentCount: 1, texts: ["Update from the local account team; From my (non technical end) some queries/observations; * Latency issue"], people: { Bob: 1 } }],
  ] as const)("%s", async (_case, files, own, expected) => {
    const reading = await read(files(), [...own]);
    expect(reading.messages).toBe(expected.messages);
    expect(reading.sentCount).toBe(expected.sentCount);
    expect(reading.skipped).toBe(0);
    expect(texts(reading)).toEqual(expected.texts);
    expect(names(reading)).toEqual(expected.people);
    expect(reading.ownAddresses).toEqual(["ada@example.org"]);
    expect(reading.likelyOwnAddress).toBeNull();
    expect(Object.values(reading.sentMonths).reduce((sum, count) => sum + count, 0)).toBe(expected.sentCount);
    const times = reading.sent.map((message) => message.time);
    expect(times).toEqual([...times].sort().reverse());
  });

  it("never takes a Bcc, a desk, a nameless address or the user's own for someone written to", async () => {
    const reading = await read([sample("takeout-like.mbox")]);
    const addresses = reading.recipients.map((one) => one.address);
    expect(addresses).not.toContain("sam@example.com");
    expect(addresses).not.toContain("team@example.com");
    expect(addresses).not.toContain("carol@example.com");
    expect(reading.recipients.find((one) => one.name === "Erin")).toEqual({ address: "erin@example.com", name: "Erin", count: 2, months: { "2026-12": 2 } });
  });

  it("offers the most frequent sender where nothing says which mail is the user's, and keeps nothing", async () => {
    const reading = await read(maildir());
    expect(reading).toMatchObject({ sent: [], sentCount: 0, recipients: [], ownAddresses: [], likelyOwnAddress: "ada@example.org", messages: 9 });
  });
});

describe("decoding each message's charset with a decoder of its own", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it("reads ISO-2022-JP right however often it comes, where a reused decoder would not", async () => {
    // The engine's own ISO-2022-JP decoder keeps state between calls: a second decode() with the
    // same decoder begins with U+FFFD.
    const Original = TextDecoder;
    class StatefulDecoder extends Original {
      private used = false;
      decode(input?: AllowSharedBufferSource, options?: TextDecodeOptions): string {
        const text = super.decode(input, options);
        const stale = this.used && this.encoding === "iso-2022-jp";
        this.used = true;
        return stale ? `\uFFFD${text}` : text;
      }
    }
    vi.stubGlobal("TextDecoder", StatefulDecoder);
    const reading = await read([sample("formail.mbox"), sample("mexport-mboxrd.mbox")], ["ada@example.org"]);
    expect(reading.sentCount).toBe(6); // the same messages in both, counted once
    const jp = await read([sample("python-mailbox.mbox")], ["ada@example.org"]);
    expect(texts(jp)).toContain(JAPANESE);
    expect(names(jp)).toHaveProperty("山田 太郎");
    expect(JSON.stringify([reading, jp])).not.toContain("\uFFFD");
  });
});

// A message as a mail program keeps it, LF line ends.
function mail(headers: Record<string, string>, body = "See you on Thursday."): string {
  const all = { From: "Ada Example <ada@example.org>", To: "Bob Builder <bob@example.net>", Date: "Mon, 04 Mar 2024 09:12:00 +0000", ...headers };
  return `${Object.entries(all)
    .filter(([, value]) => value !== "")
    .map(([name, value]) => `${name}: ${value}`)
    .join("\n")}\n\n${body}\n`;
}

const mbox = (...messages: string[]): string => messages.map((message) => `From ada@example.org Mon Mar  4 09:12:00 2024\n${message}\n`).join("");

describe("what is not the user's own sent mail", () => {
  it.each([
    ["a draft, a chat, spam and trash, whatever their sender", "X-Gmail-Labels", ["Drafts", "Chat", "Sent,Spam", "Sent,Trash"]],
    ["an automatic answer", "Auto-Submitted", ["auto-replied", "auto-generated"]],
    ["a message passed on again", "Resent-From", ["Ada Example <ada@example.org>"]],
  ])("%s", async (_case, header, values) => {
    const reading = await read([picked(mbox(...values.map((value) => mail({ [header]: value }))))], ["ada@example.org"]);
    expect(reading.sentCount).toBe(0);
    expect(reading.messages).toBe(values.length);
  });

  it("keeps a message that says it was not automatic", async () => {
    const reading = await read([picked(mbox(mail({ "Auto-Submitted": "no" })))], ["ada@example.org"]);
    expect(reading.sentCount).toBe(1);
  });

  it("passes over an answer to an invitation, alone or inside a multipart", async () => {
    const alone = mail({ "Content-Type": "text/calendar; method=REPLY; charset=UTF-8" }, "BEGIN:VCALENDAR\nMETHOD:REPLY\nEND:VCALENDAR");
    const inside = mail(
      { "Content-Type": 'multipart/mixed; boundary="b1"' },
      ["--b1", "Content-Type: text/plain", "", "Accepted", "--b1", 'Content-Type: text/calendar; charset="UTF-8";', " method=REPLY", "", "BEGIN:VCALENDAR", "--b1--"].join("\n"),
    );
    const invitation = mail({ "Content-Type": 'multipart/mixed; boundary="b1"' }, ["--b1", "Content-Type: text/plain", "", "Come along", "--b1", "Content-Type: text/calendar; method=REQUEST", "", "BEGIN:VCALENDAR", "--b1--"].join("\n"));
    const reading = await read([picked(mbox(alone, inside, invitation))], ["ada@example.org"]);
    expect(reading.sentCount).toBe(1);
    expect(texts(reading)).toEqual(["Come along"]);
  });

  it("skips deleted messages: Thunderbird's flags and Maildir's T", async () => {
    const files = [picked(mail({}), "Mail/.Sent/cur/1709543520.M1P2.host:2,ST"), picked(mail({}), "Mail/.Sent/cur/1709543521.M1P2.host:2,S")];
    const reading = await read(files);
    expect(reading.sentCount).toBe(1);
  });
});

describe("the user's sent mail marked in a label or a folder", () => {
  it.each([
    ["Sent,Opened"], ["Gesendet"], ["Envoyés"], ["Messages envoyés"], ["Enviados"], ["Posta inviata"], ["Inviata"], ["Verzonden"],
    ["Wysłane"], ["Отправленные"], ["送信済みメール"], ["已发邮件"], ["寄件備份"], ["보낸편지함"], ["=?UTF-8?Q?Odesl=C3=A1no,Nep=C5=99e=C4=8Dten=C3=A9?="],
    ['"Work, old",Sent'],
  ])("label %s", async (labels) => {
    const reading = await read([picked(mbox(mail({ "X-Gmail-Labels": labels, From: "Ada <ada@elsewhere.example>" })))]);
    expect(reading.sentCount).toBe(1);
    expect(reading.ownAddresses).toEqual(["ada@elsewhere.example"]);
  });

  it.each([
    ["Thunderbird's Sent", "Mail/Local Folders/Sent"],
    ["Gmail over IMAP", "ImapMail/imap.gmail.com/[Gmail].sbd/Sent Mail"],
    ["a subfolder of Sent", "Mail/Local Folders/Sent.sbd/2019"],
    ["an exported mailbox folder", "Export/Sent Messages.mbox/mbox"],
    ["Outlook's folder, in German", "ImapMail/exchange/Gesendete Elemente"],
    ["Evolution's Maildir++", "evolution/mail/local/.Sent/cur/1709543520.M1P2.host:2,S"],
    ["a Maildir++ subfolder of Sent", "Maildir/.INBOX.Sent.2019/new/1709543520.M1P2.host"],
  ])("%s", async (_case, where) => {
    const reading = await read([picked(/\/(?:cur|new)\//.test(where) ? mail({}) : mbox(mail({})), where)]);
    expect(reading.sentCount).toBe(1);
  });

  it("takes nothing from Drafts or Trash, even from the user's own address", async () => {
    const reading = await read([picked(mbox(mail({})), "Mail/Local Folders/Drafts"), picked(mbox(mail({})), "Mail/Local Folders/Trash")], ["ada@example.org"]);
    expect(reading.sentCount).toBe(0);
  });
});

describe("the people written to", () => {
  it("merges one address under the name most often given, by month, never a group, a list or a no-reply address", async () => {
    const reading = await read([
      picked(
        mbox(
          mail({ To: '"Bob B." <Bob@Example.net>, undisclosed-recipients:;', Cc: "=?UTF-8?B?SsO8cmdlbg==?= <jm@example.de>", Date: "Tue, 30 Jan 2024 23:30:00 +0000" }),
          mail({ To: "Bob Builder <bob@example.net>, no-reply@example.com, Support <support@example.com>" }),
          mail({ To: "Bob Builder <bob@example.net>", Cc: "Jürgen <jm@example.de>, Ada <ada@example.org>" }),
          mail({ To: "Dev List <dev@lists.example.org>, Bob Builder <bob@example.net>", "List-Id": "<dev.lists.example.org>" }),
          mail({ To: "friends: Maya <maya@example.com>, Olga <olga@example.com>;" }),
        ),
      ),
    ], ["ada@example.org"]);
    expect(reading.recipients).toEqual([
      { address: "bob@example.net", name: "Bob Builder", count: 3, months: { "2024-01": 1, "2024-03": 2 } },
      { address: "jm@example.de", name: "Jürgen", count: 2, months: { "2024-01": 1, "2024-03": 1 } },
      { address: "maya@example.com", name: "Maya", count: 1, months: { "2024-03": 1 } },
      { address: "olga@example.com", name: "Olga", count: 1, months: { "2024-03": 1 } },
    ]);
    expect(reading.sentMonths).toEqual({ "2024-01": 1, "2024-03": 4 });
  });

  it("counts no month after now, and one message in two mailboxes once", async () => {
    const future = mail({ Date: "Mon, 01 Mar 2027 09:00:00 +0000", "Message-ID": "<later@example.org>" });
    const shared = mail({ "Message-ID": "<same@example.org>" });
    const reading = await read([picked(mbox(future, shared), "Mail/Sent"), picked(mbox(mail({ "Message-ID": "<same@example.org>" })), "Mail/All Mail")], ["ada@example.org"]);
    expect(reading.sentCount).toBe(2);
    expect(reading.sentMonths).toEqual({ "2024-03": 1 });
  });
});

describe("what cannot be read is skipped alone and counted", () => {
  it("a mailbox cut short in its last message", async () => {
    const whole = new Uint8Array(fs.readFileSync(path.join(samples, "takeout-like.mbox")));
    const cutInLine = await read([picked(whole.subarray(0, whole.length - 12), "Takeout/All mail.mbox")]);
    expect(cutInLine).toMatchObject({ messages: 9, sentCount: 8, skipped: 1 });
    const multipart = mbox(mail({}), mail({ "Content-Type": 'multipart/mixed; boundary="b1"' }, "--b1\nContent-Type: text/plain\n\nHello\n--b1\nContent-Type: image/png\n"));
    expect(await read([picked(multipart, "Mail/Sent")])).toMatchObject({ messages: 2, sentCount: 1, skipped: 1 });
  });

  it("a broken structure or an unknown charset, when its words are looked for", async () => {
    const reading = await read([
      picked(
        mbox(
          mail({ "Content-Type": 'multipart/alternative; boundary="nowhere"' }, "--elsewhere\n\nHello\n"),
          mail({ "Content-Type": "text/plain; charset=x-made-up" }, "Hello"),
          mail({ "Content-Type": "text/plain; charset=iso-2022-kr" }, "Hello"),
          mail({}, "Still readable."),
        ),
        "Mail/Sent",
      ),
    ]);
    expect(reading).toMatchObject({ messages: 4, sentCount: 4, skipped: 3 });
    expect(texts(reading)).toEqual(["Still readable."]);
  });
});

describe("keeping the newest", () => {
  it("keeps 240 messages with words, newest first, by Date or else the separator's date", async () => {
    const messages = Array.from({ length: 300 }, (_, i) => {
      const day = new Date(Date.UTC(2024, 0, 1 + i));
      return mail({ Date: i === 299 ? "" : day.toUTCString().replace("GMT", "+0000") }, i % 50 === 0 ? "> only a quote" : `Message ${i}`);
    });
    const separators = messages.map((message, i) => `From - ${i === 299 ? "Mon Jan 26 10:00:00 2026" : "Mon Jan  1 00:00:00 2024"}\n${message}\n`);
    const reading = await read([picked(separators.join(""), "Mail/Sent")]);
    expect(reading.sentCount).toBe(300);
    expect(reading.sent).toHaveLength(240);
    expect(reading.sent[0]).toEqual({ time: "2026-01-26T10:00:00.000Z", text: "Message 299" });
    expect(reading.sent[1].text).toBe("Message 298");
    expect(reading.sent.at(-1)?.text).toBe("Message 56");
  });

  it("reports rising progress to the end, and stops between slices when cancelled", async () => {
    const big = picked(mbox(...Array.from({ length: 4 }, () => mail({}, "x".repeat(3 * 1024 * 1024)))), "Mail/Sent");
    const fractions: number[] = [];
    await read([big], [], { onProgress: (fraction) => fractions.push(fraction) });
    expect(fractions.length).toBeGreaterThan(2);
    expect(fractions).toEqual([...fractions].sort((a, b) => a - b));
    expect(fractions.at(-1)).toBe(1);
    const controller = new AbortController();
    const cancelled = read([big], [], { onProgress: () => controller.abort(), signal: controller.signal });
    await expect(cancelled).rejects.toMatchObject({ name: "AbortError" });
  });
});
