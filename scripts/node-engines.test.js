// The Node.js check that scripts/bootstrap runs before `npm ci`.
"use strict";
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const path = require("node:path");
const { test } = require("node:test");
const { parseVersion, satisfies } = require("./node-engines.js");

test("reads the range forms the lockfile's packages use", () => {
  const cases = [
    ["^20.19.0 || >=22.12.0", { "20.19.0": true, "20.18.9": false, "21.0.0": false, "22.11.9": false, "22.12.0": true, "30.1.0": true }],
    ["^20.19.0 || ^22.13.0 || >=24.0.0", { "22.12.0": false, "22.13.0": true, "23.9.0": false, "24.0.0": true }],
    [">= 12.0.0", { "11.9.9": false, "12.0.0": true }],
    [">=v12.22.7", { "12.22.6": false, "12.22.7": true }],
    [">=14.14", { "14.13.9": false, "14.14.0": true }],
    ["20 || >=22", { "20.0.0": true, "20.99.0": true, "21.5.0": false, "22.0.0": true }],
    ["^10 || ^12.20.0 || ^14.13.0 || >=15.0.0", { "12.19.0": false, "12.20.0": true, "13.0.0": false }],
    ["^0.2.3", { "0.2.3": true, "0.2.9": true, "0.3.0": false }],
    ["~1.2.3", { "1.2.3": true, "1.2.9": true, "1.3.0": false }],
    ["1.2.x", { "1.1.9": false, "1.2.0": true, "1.3.0": false }],
    ["1.0.0 - 2.1", { "0.9.9": false, "2.1.9": true, "2.2.0": false }],
    [">1 <=3", { "1.9.9": false, "2.0.0": true, "3.9.0": true, "4.0.0": false }],
    ["*", { "0.0.1": true }],
  ];
  for (const [range, verdicts] of cases) {
    for (const [version, expected] of Object.entries(verdicts)) {
      assert.equal(satisfies(parseVersion(version), range), expected, `${version} in ${range}`);
    }
  }
});

test("against the lockfile: Debian 12's Node.js is too old, Debian 13's fits", () => {
  const script = path.join(__dirname, "node-engines.js");
  const check = (version) => {
    try {
      execFileSync(process.execPath, [script, "check", version], { encoding: "utf8" });
      return "fits";
    } catch (error) {
      assert.equal(error.status, 1);
      return error.stdout.trim();
    }
  };
  assert.match(check("18.20.4"), /^20\.\d+\.\d+ or a later 20\.x, .* or newer$/);
  assert.equal(check("20.19.2"), "fits");
});
