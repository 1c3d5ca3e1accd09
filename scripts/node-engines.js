// Which Node.js the web build needs: every package the lockfile installs on this machine names
// the Node.js versions it runs on ("engines"), and the build needs one that all of them accept.
// It runs before `npm ci`, under whatever Node.js the machine has (Debian 11 ships 12), so it
// uses no package and no syntax newer than that.
//   node scripts/node-engines.js check [VERSION]   exit 1, saying in words what is needed, when
//                                                  VERSION (default: this Node.js) does not fit
//   node scripts/node-engines.js newest            the newest version that fits, of those given
//                                                  as a JSON list (or one string) on stdin
"use strict";
const fs = require("fs");
const path = require("path");

const lockfile = path.join(__dirname, "..", "web", "package-lock.json");

function parseVersion(text) {
  const match = /^v?(\d+)\.(\d+)\.(\d+)/.exec(String(text).trim());
  return match ? [Number(match[1]), Number(match[2]), Number(match[3])] : null;
}

function compare(a, b) {
  for (let i = 0; i < 3; i++) if (a[i] !== b[i]) return a[i] - b[i];
  return 0;
}

// One comparator ("^20.19.0", ">= 12", "20", "1.x") as the half-open interval it admits:
// [low, high), either end possibly open.
function interval(comparator) {
  const match = /^(<=|>=|<|>|=|\^|~)?v?(\d+|[xX*])?(?:\.(\d+|[xX*]))?(?:\.(\d+|[xX*]))?(?:-[0-9A-Za-z.-]+)?$/.exec(comparator);
  if (!match) throw new Error(`unreadable version range part "${comparator}"`);
  const op = match[1] || "=";
  const parts = [match[2], match[3], match[4]];
  const given = parts.findIndex((part) => part === undefined || !/^\d+$/.test(part));
  const count = given === -1 ? 3 : given;  // how many leading numbers are given
  if (count === 0) return {};  // "*", "x" or nothing: any version
  const v = parts.slice(0, count).map(Number).concat([0, 0, 0]).slice(0, 3);
  // The first version past everything that the given numbers describe: 20.19 -> 20.20.0.
  const past = (n) => v.slice(0, n - 1).concat([v[n - 1] + 1, 0, 0]).slice(0, 3);
  switch (op) {
    case ">=": return { low: v };
    case ">": return { low: count === 3 ? [v[0], v[1], v[2] + 1] : past(count) };
    case "<": return { high: v };
    case "<=": return { high: count === 3 ? [v[0], v[1], v[2] + 1] : past(count) };
    case "~": return { low: v, high: past(Math.min(count, 2)) };
    case "^": {
      const first = v.findIndex((n) => n !== 0);  // the first non-zero number is held
      const held = first === -1 || first >= count ? count : first + 1;
      return { low: v, high: past(held) };
    }
    default: return { low: v, high: past(count) };
  }
}

function within(version, { low, high }) {
  return (!low || compare(version, low) >= 0) && (!high || compare(version, high) < 0);
}

/** A range such as "^20.19.0 || >=22.12.0" as alternatives, each a list of intervals to meet. */
function parseRange(range) {
  return range.split("||").map((alternative) => {
    const text = alternative.trim()
      .replace(/^(\S+)\s+-\s+(\S+)$/, ">=$1 <=$2")
      .replace(/(<=|>=|<|>|=|\^|~)\s+/g, "$1");
    return text === "" ? [] : text.split(/\s+/).map(interval);
  });
}

function meets(version, alternatives) {
  return alternatives.some((intervals) => intervals.every((each) => within(version, each)));
}

function satisfies(version, range) {
  return meets(version, parseRange(range));
}

// A package meant for another system (an optional native binary of another platform) is not
// installed here, so its range does not count.
function admits(list, value) {
  if (!list || list.length === 0) return true;
  if (list.includes(`!${value}`)) return false;
  const named = list.filter((item) => !item.startsWith("!"));
  return named.length === 0 || named.includes(value);
}

function installedHere(entry) {
  return admits(entry.os, process.platform) && admits(entry.cpu, process.arch);
}

/** Each distinct engines.node range of the packages the lockfile installs here. */
function requiredRanges() {
  const lock = JSON.parse(fs.readFileSync(lockfile, "utf8"));
  const ranges = new Set();
  for (const [key, entry] of Object.entries(lock.packages || {})) {
    if (key && entry.engines && entry.engines.node && installedHere(entry)) ranges.add(entry.engines.node);
  }
  return [...ranges];
}

/** A test of whether a version (three numbers) meets every range the lockfile names. */
function fitter() {
  const ranges = requiredRanges().map(parseRange);
  return (version) => ranges.every((alternatives) => meets(version, alternatives));
}

// What to install, in words: the lowest fitting release of each major line that has one.
function neededInWords() {
  const fits = fitter();
  const lastMajor = 60;
  const lines = [];
  for (let major = 0; major <= lastMajor; major++) {
    let lowest = null;
    for (let minor = 0; minor < 100 && !lowest; minor++) {
      for (let patch = 0; patch < 30 && !lowest; patch++) {
        if (fits([major, minor, patch])) lowest = [major, minor, patch];
      }
    }
    if (lowest) lines.push(lowest);
  }
  if (lines.length === 0) return "a version no release can meet";
  // Lines from lines[open] on fit from their first release up to the last major looked at:
  // they are said as "or newer".
  let open = lines.length;
  if (lines[lines.length - 1][0] === lastMajor) {
    while (open > 0 && lines[open - 1][1] === 0 && lines[open - 1][2] === 0 &&
           (open === lines.length || lines[open][0] === lines[open - 1][0] + 1)) open--;
  }
  const words = lines.slice(0, open).map((v) => `${v.join(".")} or a later ${v[0]}.x`);
  if (open < lines.length) words.push(`${lines[open][0]}.0.0 or newer`);
  if (words.length === 1) return words[0];
  return `${words.slice(0, -1).join(", ")}${words.length > 2 ? "," : ""} or ${words[words.length - 1]}`;
}

function main(argv) {
  if (argv[0] === "check") {
    const text = argv[1] || process.version;
    const version = parseVersion(text);
    if (version && fitter()(version)) return 0;
    process.stdout.write(`${neededInWords()}\n`);
    return 1;
  }
  if (argv[0] === "newest") {
    const given = JSON.parse(fs.readFileSync(0, "utf8"));
    const fits = fitter();
    const newest = [].concat(given).map(parseVersion).filter((v) => v && fits(v)).sort(compare).pop();
    if (!newest) return 1;
    process.stdout.write(`${newest.join(".")}\n`);
    return 0;
  }
  process.stderr.write("usage: node scripts/node-engines.js check [VERSION] | newest < versions.json\n");
  return 2;
}

if (require.main === module) process.exitCode = main(process.argv.slice(2));
module.exports = { satisfies, parseVersion };
