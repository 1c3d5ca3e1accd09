// scripts/find-people on the invented people fixture, and on files it cannot read.
"use strict";
const assert = require("node:assert/strict");
const { spawnSync } = require("node:child_process");
const { readFileSync } = require("node:fs");
const path = require("node:path");
const { test } = require("node:test");

const script = path.join(__dirname, "find-people");
const fixture = path.join(__dirname, "..", "web", "bench", "fixtures", "people");
const labels = JSON.parse(readFileSync(path.join(fixture, "labels.json"), "utf8"));
// The fixture's Discord months are written in UTC.
const run = (...files) => spawnSync(script, files, { encoding: "utf8", env: { ...process.env, TZ: "UTC" } });

test("prints one line per suggestion, with nothing the vault may not keep", () => {
  const result = run(path.join(fixture, "conversations.json"), path.join(fixture, "discord-package.zip"));
  assert.equal(result.status, 0, result.stderr);
  const lines = result.stdout.trim().split("\n").map((line) => JSON.parse(line));
  for (const line of lines) assert.deepEqual(Object.keys(line), ["source", "name", "messages", "months"]);
  const names = (source) => lines.filter((line) => line.source === source).map((line) => line.name);
  for (const person of labels.cast) assert.ok(names("chatgpt").includes(person.name), person.name);
  const discord = lines.filter((line) => line.source === "discord").map(({ name, messages, months }) => ({ name, messages, months }));
  const sorted = (months) => Object.fromEntries(Object.entries(months).sort());
  assert.deepEqual(
    discord.map((line) => ({ ...line, months: sorted(line.months) })),
    labels.discord.map((line) => ({ ...line, months: sorted(line.months) })),
  );
  for (const secret of labels.secrets) assert.ok(!result.stdout.includes(secret), secret);
});

test("exits 2 with one sentence on a file it cannot read", () => {
  for (const file of [path.join(fixture, "missing.zip"), __filename, path.join(fixture, "README.md")]) {
    const result = run(file);
    assert.equal(result.status, 2, file);
    assert.equal(result.stdout, "");
    assert.match(result.stderr, /^find-people could not read .+: [^.]+\.\n$/);
  }
});
