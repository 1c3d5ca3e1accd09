// A Gmail export as Takeout gives it: one mbox with CRLF line ends, `From <number>@xxx <date>`
// separators, X-GM-THRID and X-Gmail-Labels on every message, received mail with the long header
// blocks of delivery (Received, ARC, DKIM, authentication results), the user's own sent mail with
// replies that quote the message before, plain, HTML and base64 bodies, newsletters, chats, a few
// attachments, and body lines that start with "From " escaped as mboxrd does. The same arguments
// always give the same bytes. Written as it is made, a few megabytes at a time.
//
//   node web/bench/support/takeoutMbox.mjs OUT_FILE [SIZE_GB=2] [MESSAGES=200000]
import { closeSync, openSync, writeSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { repeatableNumbers, skewedIndex } from "./repeatableNumbers.mjs";

const GB = 1e9;
const FIRST = Date.UTC(2009, 0, 1);
const LAST = Date.UTC(2026, 10, 30);
const ME = { name: "Ada Example", address: "ada.example@gmail.com" };
const FLUSH_BYTES = 4 * 1024 * 1024;
const CONTACTS = 1500;

const givenNames = ["Bob", "Maya", "Jürgen", "Zoë", "Li", "Taro", "Olga", "Priya", "Sam", "Inès", "Kofi", "Ana", "Wei", "Emma", "Noah"];
const familyNames = ["Builder", "Müller", "Dubois", "García", "Rossi", "de Vries", "Silva", "Nowak", "Иванова", "Tanaka", "Chen", "Kim"];
const domains = ["example.com", "example.net", "example.org", "mail.example.de", "example.co.jp"];
const words = [
  "thanks", "for", "the", "notes", "meeting", "tomorrow", "works", "for", "me", "can", "we", "move", "it", "to", "Thursday",
  "the", "draft", "looks", "good", "I", "will", "send", "the", "rest", "later", "today", "see", "you", "at", "station",
  "Grüße", "aus", "Köln", "bis", "bald", "merci", "pour", "tout", "ça", "hasta", "luego", "the", "plan", "budget", "trip",
  "kids", "dinner", "weekend", "report", "review", "flight", "hotel", "lunch", "call", "project", "photos", "garden",
];
const otherScripts = ["日本語のメールです。よろしくお願いします。", "你好，周末见。", "Привет! Как дела, увидимся в субботу?", "안녕하세요, 내일 봬요."];
const receivedLabels = [
  "Inbox,Opened,Category Personal", "Important,Inbox,Opened", "Archived,Opened,Category Updates",
  "Opened,Category Promotions,Inbox", "Inbox,Unread,Category Social", "Archived,Category Forums,Opened",
  "Spam,Unread", "Trash,Opened", "Important,Opened,Starred,Inbox",
];
const sentLabels = ["Sent", "Sent,Opened", "Sent,Important,Opened", "Sent,Inbox,Opened", "Sent,Starred,Opened"];
const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

const pad = (value) => String(value).padStart(2, "0");

// "Thu Oct 11 17:55:17 +0000 2018", Takeout's separator date.
function separatorDate(ms) {
  const d = new Date(ms);
  return `${WEEKDAYS[d.getUTCDay()]} ${MONTHS[d.getUTCMonth()]} ${pad(d.getUTCDate())} ${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:${pad(d.getUTCSeconds())} +0000 ${d.getUTCFullYear()}`;
}

// "Thu, 11 Oct 2018 10:55:17 -0700", a Date header in the sender's zone.
function headerDate(ms, offsetMinutes) {
  const d = new Date(ms + offsetMinutes * 60_000);
  const sign = offsetMinutes < 0 ? "-" : "+";
  const zone = `${sign}${pad(Math.floor(Math.abs(offsetMinutes) / 60))}${pad(Math.abs(offsetMinutes) % 60)}`;
  return `${WEEKDAYS[d.getUTCDay()]}, ${d.getUTCDate()} ${MONTHS[d.getUTCMonth()]} ${d.getUTCFullYear()} ${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:${pad(d.getUTCSeconds())} ${zone}`;
}

function encodedWord(text) {
  return `=?UTF-8?B?${Buffer.from(text).toString("base64")}?=`;
}

function quotedPrintable(text) {
  const lines = [];
  for (const line of text.split("\r\n")) {
    let encoded = "";
    for (const byte of Buffer.from(line)) {
      encoded += byte === 0x3d || byte > 0x7e ? `=${byte.toString(16).toUpperCase().padStart(2, "0")}` : String.fromCharCode(byte);
    }
    while (encoded.length > 76) {
      let cut = 75;
      if (encoded[cut - 1] === "=") cut -= 1;
      else if (encoded[cut - 2] === "=") cut -= 2;
      lines.push(`${encoded.slice(0, cut)}=`);
      encoded = encoded.slice(cut);
    }
    lines.push(encoded);
  }
  return lines.join("\r\n");
}

function base64Lines(bytes) {
  return Buffer.from(bytes).toString("base64").replace(/.{76}/g, "$&\r\n").replace(/\r\n$/, "");
}

function maker(next) {
  const pick = (list) => list[next() % list.length];
  // The people of one mailbox: each always under the same name and address, a few of them written
  // to most of the time.
  const contacts = Array.from({ length: CONTACTS }, (_, i) => {
    const given = givenNames[i % givenNames.length];
    const family = familyNames[(i * 7 + Math.floor(i / givenNames.length)) % familyNames.length];
    const local = `${given}.${family}.${i}`.toLowerCase().normalize("NFKD").replace(/[^a-z0-9.]/g, "").replace(/\.+/g, ".");
    return { name: `${given} ${family}`, address: `${local}@${domains[i % domains.length]}` };
  });
  const person = () => contacts[skewedIndex(next, contacts.length)];
  const mailbox = ({ name, address }) => `${/^[\x20-\x7e]*$/.test(name) ? `"${name}"` : encodedWord(name)} <${address}>`;
  const sentence = () => {
    const count = 4 + (next() % 14);
    const out = [];
    for (let i = 0; i < count; i++) out.push(pick(words));
    const text = out.join(" ");
    return `${text[0].toUpperCase()}${text.slice(1)}.`;
  };
  const paragraph = () => {
    const lines = [];
    const count = 1 + (next() % 4);
    for (let i = 0; i < count; i++) lines.push(next() % 9 === 0 ? pick(otherScripts) : sentence());
    // Now and then a line that starts with "From ", which mboxrd escapes.
    if (next() % 40 === 0) lines.push(`From ${pick(words)} to ${pick(words)}, as agreed.`);
    return lines.join("\r\n");
  };
  // Tokens and hex digits are cut from pools made once: made a few bytes at a time, they took
  // most of the generator's time.
  const pool = Buffer.alloc(1 << 16);
  for (let i = 0; i + 4 <= pool.length; i += 4) pool.writeUInt32LE(next(), i);
  const tokens = pool.toString("base64").replace(/[+/]/g, "x");
  const hexes = pool.toString("hex");
  const cut = (from, length) => {
    const start = next() % (from.length - length);
    return from.slice(start, start + length);
  };
  const hex = (length) => cut(hexes, length);
  const token = (length) => cut(tokens, length);
  const folded = (name, value) => {
    const lines = [];
    let line = `${name}: `;
    for (const piece of value.split(" ").flatMap((word) => word.match(/.{1,70}/g) ?? [word])) {
      if (line.length + piece.length > 76 && line.trim().length > 0) {
        lines.push(line.trimEnd());
        line = `        ${piece} `;
      } else line += `${piece} `;
    }
    lines.push(line.trimEnd());
    return lines.join("\r\n");
  };
  return { pick, person, mailbox, sentence, paragraph, hex, token, folded };
}

// What delivery adds to a received message: several hops, the signatures and their checks.
function deliveryHeaders(m, ms, sender) {
  const hops = 2 + (m.pick([0, 1, 2, 3]));
  const lines = [`Delivered-To: ${ME.address}`];
  for (let i = 0; i < hops; i++) {
    lines.push(`Received: by 2002:a05:${m.hex(4)}:${m.hex(4)}:b0:${m.hex(3)}:${m.hex(4)} with SMTP id ${m.token(12)};\r\n        ${headerDate(ms - i * 1000, -420)} (PDT)`);
  }
  lines.push(`X-Google-Smtp-Source: ${m.token(88)}`);
  lines.push(`X-Received: by 2002:a17:${m.hex(3)}:${m.hex(4)}:: with SMTP id ${m.token(10)}.${m.hex(3)}.${m.hex(10)};\r\n        ${headerDate(ms, -420)} (PDT)`);
  lines.push(m.folded("ARC-Seal", `i=1; a=rsa-sha256; t=${Math.floor(ms / 1000)}; cv=none; d=google.com; s=arc-20160816; b=${m.token(340)}`));
  lines.push(m.folded("ARC-Message-Signature", `i=1; a=rsa-sha256; c=relaxed/relaxed; d=google.com; s=arc-20160816; h=to:subject:message-id:date:from:mime-version:dkim-signature; bh=${m.token(44)}; b=${m.token(340)}`));
  lines.push(m.folded("ARC-Authentication-Results", `i=1; mx.google.com; dkim=pass header.i=@${sender.address.split("@")[1]} header.s=s1 header.b=${m.token(8)}; spf=pass (google.com: domain of ${sender.address} designates 209.85.220.41 as permitted sender) smtp.mailfrom=${sender.address}`));
  lines.push(`Return-Path: <${sender.address}>`);
  lines.push(`Received: from mail-sor-f41.google.com (mail-sor-f41.google.com. [209.85.220.41])\r\n        by mx.google.com with SMTPS id ${m.token(24)}\r\n        for <${ME.address}>\r\n        (Google Transport Security);\r\n        ${headerDate(ms, -420)} (PDT)`);
  lines.push(`Received-SPF: pass (google.com: domain of ${sender.address} designates 209.85.220.41 as permitted sender) client-ip=209.85.220.41;`);
  lines.push(m.folded("Authentication-Results", `mx.google.com; dkim=pass header.i=@${sender.address.split("@")[1]} header.s=s1 header.b=${m.token(8)}; spf=pass smtp.mailfrom=${sender.address}; dmarc=pass (p=NONE sp=NONE dis=NONE) header.from=${sender.address.split("@")[1]}`));
  lines.push(m.folded("DKIM-Signature", `v=1; a=rsa-sha256; c=relaxed/relaxed; d=${sender.address.split("@")[1]}; s=s1; h=to:subject:message-id:date:from:mime-version:from:to:cc:subject:date:message-id:reply-to; bh=${m.token(44)}; b=${m.token(340)}`));
  lines.push(m.folded("X-Gm-Message-State", m.token(120)));
  return lines;
}

// The user's words, and in a reply the message before, quoted under an attribution line.
function plainBody(m, ms, other) {
  const paragraphs = [];
  const count = 1 + (m.pick([0, 0, 1, 1, 2, 3]));
  for (let i = 0; i < count; i++) paragraphs.push(m.paragraph());
  let text = `${m.pick(["Hi", "Hello", "Hallo", "Dear"])} ${other.name.split(" ")[0]},\r\n\r\n${paragraphs.join("\r\n\r\n")}\r\n\r\n${ME.name.split(" ")[0]}`;
  if (m.pick([0, 1, 2]) !== 0) {
    const quoted = [m.paragraph(), m.paragraph()].join("\r\n\r\n").split("\r\n").map((line) => (line ? `> ${line}` : ">"));
    text += `\r\n\r\nOn ${headerDate(ms - 86_400_000, 60)}, ${other.name} <${other.address}> wrote:\r\n${quoted.join("\r\n")}`;
  }
  if (m.pick([0, 1, 2, 3]) === 0) text += `\r\n\r\n-- \r\n${ME.name}\r\n+44 20 7946 ${String(m.pick([1000, 2345, 6789])).padStart(4, "0")}`;
  return text;
}

function htmlOf(text) {
  const escaped = text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
  const [own, ...rest] = escaped.split("\r\n\r\nOn ");
  const body = own.split("\r\n\r\n").map((p) => `<div dir="ltr">${p.replace(/\r\n/g, "<br>")}</div>`).join("\r\n");
  const quote = rest.length ? `<div class="gmail_quote"><div class="gmail_attr">On ${rest.join(" ").split("\r\n")[0]}</div><blockquote class="gmail_quote" style="margin:0px 0px 0px 0.8ex">${rest.join(" ").replace(/\r\n/g, "<br>")}</blockquote></div>` : "";
  return `<div dir="ltr">${body}${quote}</div>`;
}

// The body and its Content-Type, in one of the shapes mail programs send.
function bodyOf(m, ms, other, fill, shape) {
  const text = plainBody(m, ms, other);
  const boundary = `000000000000${m.hex(16)}`;
  let content;
  let type;
  if (shape < 30) {
    type = "text/plain; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: quoted-printable";
    content = quotedPrintable(text);
  } else if (shape < 42) {
    type = "text/plain; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: base64";
    content = base64Lines(Buffer.from(text));
  } else if (shape < 52) {
    type = "text/html; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: quoted-printable";
    content = quotedPrintable(htmlOf(text));
  } else {
    type = `multipart/alternative; boundary="${boundary}"`;
    content = [
      `--${boundary}`, "Content-Type: text/plain; charset=\"UTF-8\"", "Content-Transfer-Encoding: quoted-printable", "", quotedPrintable(text),
      `--${boundary}`, "Content-Type: text/html; charset=\"UTF-8\"", "Content-Transfer-Encoding: quoted-printable", "", quotedPrintable(htmlOf(text)),
      `--${boundary}--`,
    ].join("\r\n");
  }
  if (fill === 0) return { type, content: [content], attachment: 0 };
  const mixed = `000000000000${m.hex(16)}`;
  const name = m.pick(["scan.pdf", "IMG_2041.jpg", "notes.docx", "photo.png"]);
  const head = [`--${mixed}`, `Content-Type: ${type}`, "", content, `--${mixed}`,
    `Content-Type: application/octet-stream; name="${name}"`, `Content-Disposition: attachment; filename="${name}"`,
    "Content-Transfer-Encoding: base64", `X-Attachment-Id: f_${m.token(9)}`, `Content-ID: <f_${m.token(9)}>`, "", ""].join("\r\n");
  return { type: `multipart/mixed; boundary="${mixed}"`, content: [head], attachment: fill, close: `\r\n--${mixed}--` };
}

/** Writes the mbox to `path`; answers its size (`bytes`) and how many of its messages are the user's sent mail. */
export function writeTakeoutMbox(path, { bytes = 2 * GB, messages = 200_000 } = {}) {
  const next = repeatableNumbers(20261217);
  const m = maker(next);
  // About 1 MiB of whole base64 lines (57 bytes make one) that attachments are cut from, so
  // their bytes cost nothing to make.
  const random = Buffer.alloc(57 * 13_800);
  for (let i = 0; i + 4 <= random.length; i += 4) random.writeUInt32LE(next(), i);
  const attachmentLines = Buffer.from(`${base64Lines(random)}\r\n`);
  const out = openSync(path, "w");
  let pending = [];
  let pendingBytes = 0;
  let written = 0;
  let sent = 0;
  const flush = () => {
    for (const piece of pending) writeSync(out, piece);
    pending = [];
    pendingBytes = 0;
  };
  const emit = (piece) => {
    const buffer = typeof piece === "string" ? Buffer.from(piece) : piece;
    pending.push(buffer);
    pendingBytes += buffer.length;
    written += buffer.length;
    if (pendingBytes >= FLUSH_BYTES) flush();
  };
  const emitAttachment = (size) => {
    let left = size - (size % 78);
    while (left > 0) {
      const take = Math.min(left, attachmentLines.length);
      emit(attachmentLines.subarray(0, take));
      left -= take;
    }
    emit("QUJD");
  };
  try {
    for (let i = 0; i < messages; i++) {
      const ms = FIRST + Math.floor((next() / 4294967296) * (LAST - FIRST));
      const thread = (1_400_000_000_000_000_000n + BigInt(ms) * 1000n + BigInt(next() % 1000)).toString();
      const roll = next() % 100;
      const kind = roll < 22 ? "sent" : roll < 24 ? "chat" : roll < 25 ? "draft" : roll < 40 ? "newsletter" : "received";
      const other = m.person();
      const others = [other, ...(next() % 4 === 0 ? [m.person(), m.person()] : [])];
      // Attachments make up what the texts leave short of the size asked for.
      const behind = (bytes * (i + 1)) / messages - written - 6000;
      const fill = kind !== "chat" && next() % 100 < 7 && behind > 4096 ? Math.min(Math.floor(behind), 24 * 1024 * 1024) : 0;
      const labels = kind === "sent" ? m.pick(sentLabels) : kind === "chat" ? "Chat" : kind === "draft" ? "Drafts" : m.pick(receivedLabels);
      const lines = [`From ${thread}@xxx ${separatorDate(ms)}`, `X-GM-THRID: ${thread}`, `X-Gmail-Labels: ${labels}`];
      if (kind === "received" || kind === "newsletter") lines.push(...deliveryHeaders(m, ms, other));
      lines.push("MIME-Version: 1.0", `Date: ${headerDate(ms, m.pick([-420, 0, 60, 120, 540]))}`);
      if (kind === "sent" && next() % 2 === 0) {
        const reference = `<CA+${m.token(40)}@mail.gmail.com>`;
        lines.push(`References: ${reference}`, `In-Reply-To: ${reference}`);
      }
      lines.push(`Message-ID: <CA+${m.token(36)}${i.toString(36)}@mail.gmail.com>`, `Subject: ${kind === "newsletter" ? "Your weekly digest" : `Re: ${m.sentence()}`}`);
      if (kind === "sent" || kind === "draft") {
        lines.push(`From: ${m.mailbox(ME)}`, `To: ${others.map(m.mailbox).join(", ")}`);
        if (next() % 6 === 0) lines.push(`Cc: ${m.mailbox(m.person())}`);
        if (next() % 10 === 0) lines.push(`Bcc: ${m.mailbox(m.person())}`);
      } else if (kind === "newsletter") {
        lines.push(`From: Weekly Digest <noreply@${m.pick(domains)}>`, `To: ${m.mailbox(ME)}`, `List-Id: <digest.${m.pick(domains)}>`,
          `List-Unsubscribe: <https://${m.pick(domains)}/unsubscribe?u=${m.token(32)}>`);
      } else {
        lines.push(`From: ${m.mailbox(other)}`, `To: ${m.mailbox(ME)}`);
      }
      if (kind === "sent") sent++;
      const body = bodyOf(m, ms, kind === "sent" ? other : ME, fill, kind === "newsletter" ? 45 : next() % 100);
      lines.push(`Content-Type: ${body.type}`, "", "");
      emit(lines.join("\r\n"));
      // mboxrd: a body line that starts with "From " (after any ">") gets one more ">".
      for (const piece of body.content) emit(piece.replace(/^(>*From )/gm, ">$1"));
      if (body.attachment) {
        emitAttachment(body.attachment);
        emit(body.close);
      }
      emit("\r\n\r\n");
    }
    flush();
  } finally {
    closeSync(out);
  }
  return { bytes: written, sent };
}

// Run as a script, it writes one such mbox (the in-app benchmark, mailInApp.mjs, makes its own).
if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [outFile, sizeGb = "2", count = "200000"] = process.argv.slice(2);
  const bytes = Number(sizeGb) * GB;
  const messages = Number(count);
  if (outFile === undefined || !(bytes > 0) || !Number.isInteger(messages) || messages <= 0) {
    console.error("usage: node web/bench/support/takeoutMbox.mjs OUT_FILE [SIZE_GB=2] [MESSAGES=200000]");
    process.exit(2);
  }
  const { bytes: written, sent } = writeTakeoutMbox(outFile, { bytes, messages });
  console.log(`${outFile}: ${(written / GB).toFixed(2)} GB, ${messages} messages, ${sent} sent`);
}
