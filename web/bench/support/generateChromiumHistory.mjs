// Writes a Chromium `History` of the requested number of visits: the tables, indexes and meta
// rows of a file Chromium 156 wrote (chromiumHistory.sql), filled by Debian's sqlite3 from CSV
// so the file is laid out by SQLite itself. Ninety days of browsing, as Chromium keeps: a few
// thousand sites with a few taking most visits, and the transitions a reader must tell apart
// (links, typed, bookmarks, redirect chains, reloads, frames, form posts, generated and synced
// visits), each visit with the context annotation Chromium records beside it. The same count
// always gives the same bytes.
import { execFileSync } from "node:child_process";
import { closeSync, mkdtempSync, openSync, rmSync, statSync, writeSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { repeatableNumbers, skewedIndex } from "./repeatableNumbers.mjs";

const SCHEMA = fileURLToPath(new URL("chromiumHistory.sql", import.meta.url));
const LAST = Date.UTC(2026, 10, 30);
const SPAN = 90 * 24 * 3600 * 1000;
const HOSTS = 5000;
const URLS = 150_000;
const words = ["news", "daily", "shop", "recipe", "garden", "forum", "wiki", "docs", "mail", "video", "travel", "bank", "café", "code", "music", "maps", "learn", "cloud"];
const suffixes = ["com", "org", "net", "de", "co.uk", "io", "fr", "co.jp", "com.au", "github.io", "blogspot.com", "nl"];
const subdomains = ["www.", "", "m.", "news.", "docs.", "app."];
const redirectors = ["https://t.co/", "https://l.facebook.com/l.php?u=", "https://www.google.com/url?q=", "https://out.reddit.com/"];

// Transitions as Chromium stores them (signed 32 bits): the core type in the low byte, then
// chain start 0x10000000, chain end 0x20000000, client redirect 0x40000000, server redirect
// 0x80000000, from the address bar 0x02000000.
const signed = (value) => value | 0;
const WHOLE_CHAIN = 0x30000000;
const single = (core, flags = 0) => ({ transition: signed(WHOLE_CHAIN | flags | core) });
const kinds = [
  [50, single(0)], // link
  [14, single(1, 0x02000000)], // typed
  [4, single(2)], // bookmark
  [8, "redirect"],
  [5, single(8)], // reload
  [5, single(4)], // manual subframe
  [3, single(7)], // form submit
  [3, single(5)], // generated (an address bar search)
  [2, single(10)], // keyword generated
  [3, { ...single(0), synced: true }],
  [3, single(0, 0x01000000)], // back or forward
];

const quoted = (text) => `"${text.replaceAll('"', '""')}"`;

// A CSV file written through a buffer of a few mebibytes.
function csvFile(path) {
  const fd = openSync(path, "w");
  let pending = [];
  let size = 0;
  const flush = () => {
    writeSync(fd, pending.join(""));
    pending = [];
    size = 0;
  };
  return {
    row(fields) {
      const line = `${fields.join(",")}\n`;
      pending.push(line);
      size += line.length;
      if (size > 4 << 20) flush();
    },
    close() {
      flush();
      closeSync(fd);
    },
  };
}

function hostName(next, index) {
  const base = `${words[next() % words.length]}${words[next() % words.length]}${index}`;
  return `${subdomains[next() % subdomains.length]}${base}.${suffixes[next() % suffixes.length]}`;
}

// Microseconds since 1601, beyond 2^53: written as text, never held as a number.
const chromeTime = (ms, micros) => `${ms + 11644473600000}${String(micros).padStart(3, "0")}`;

/** Writes the file to `path`; answers its size in bytes. */
export function generateChromiumHistory(path, visits) {
  const next = repeatableNumbers(20261130);
  const work = mkdtempSync(join(tmpdir(), "halvora-history-csv-"));
  try {
    const hosts = Array.from({ length: HOSTS }, (_, i) => hostName(next, i));
    const urls = Array.from({ length: URLS }, (_, i) => {
      const host = hosts[skewedIndex(next, HOSTS)];
      const query = next() % 4 === 0 ? `?id=${next() % 100000}&ref=${words[next() % words.length]}` : "";
      return {
        url: `https://${host}/${words[next() % words.length]}/${words[next() % words.length]}-${i}${query}`,
        title: `${words[next() % words.length]} ${words[next() % words.length]} — ${host}`,
        visits: 0,
        typed: 0,
        last: 0,
      };
    });
    for (let i = 0; i < redirectors.length * 50; i++) {
      urls.push({ url: `${redirectors[i % redirectors.length]}${next().toString(36)}`, title: "", visits: 0, typed: 0, last: 0 });
    }
    const totalWeight = kinds.reduce((sum, [weight]) => sum + weight, 0);

    const visitRows = csvFile(join(work, "visits.csv"));
    const contexts = csvFile(join(work, "context.csv"));
    const sources = csvFile(join(work, "sources.csv"));
    let time = LAST - SPAN;
    let id = 0;
    const visit = (urlIndex, transition, from, synced) => {
      id++;
      time += 1 + (next() % Math.floor((2 * SPAN) / visits));
      const at = chromeTime(time, next() % 1000);
      const url = urls[urlIndex];
      url.visits++;
      if ((transition & 0xff) === 1) url.typed++;
      url.last = at;
      const duration = next() % 600_000_000;
      const guid = synced ? quoted(`guid-${next().toString(16)}`) : "";
      visitRows.row([id, urlIndex + 1, at, from, "", transition, next() % 500, duration, 0, 0, guid, synced ? next() : 0, 0, 0, synced ? 1 : 0, 1, 0, ""]);
      contexts.row([id, 0, -1000000, 4, duration, 1, next() % 20, next() % 200, next(), next(), -1, 200]);
      if (synced) sources.row([id, 0]);
      return id;
    };
    while (id < visits) {
      let roll = next() % totalWeight;
      const [, kind] = kinds.find(([weight]) => (roll -= weight) < 0);
      const target = skewedIndex(next, URLS);
      const from = id > 0 && next() % 3 === 0 ? id : 0;
      if (kind === "redirect" && id + 2 <= visits) {
        const start = visit(URLS + (next() % (urls.length - URLS)), signed(0x10000000), from, false);
        visit(target, signed((next() % 2 ? 0x80000000 : 0x40000000) | 0x20000000), start, false);
      } else if (kind === "redirect") visit(target, signed(WHOLE_CHAIN), from, false);
      else visit(target, kind.transition, from, kind.synced === true);
    }
    visitRows.close();
    contexts.close();
    sources.close();

    const urlRows = csvFile(join(work, "urls.csv"));
    // Chromium keeps a URL only while a visit (or a bookmark) names it.
    urls.forEach((url, i) => url.visits > 0 && urlRows.row([i + 1, quoted(url.url), quoted(url.title), url.visits, url.typed, url.last, 0]));
    urlRows.close();

    const imports = [
      ["urls.csv", "urls"],
      ["visits.csv", "visits"],
      ["context.csv", "context_annotations"],
      ["sources.csv", "visit_source"],
    ].map(([file, table]) => `.import --csv ${join(work, file)} ${table}`);
    // A cache that holds the whole file keeps the url index's random inserts off the disk.
    const speed = ["PRAGMA synchronous = OFF;", "PRAGMA journal_mode = OFF;", "PRAGMA cache_size = -1000000;"];
    execFileSync("sqlite3", [path], { input: [`.read ${SCHEMA}`, ...speed, ...imports, ""].join("\n") });
    return statSync(path).size;
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}
