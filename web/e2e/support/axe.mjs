// axe-core's WCAG 2.0 / 2.1 A and AA rules, run in a page: Chromium's for the preview, the real
// app's through WebDriver. The policy admits no inline script, so axe goes in as the debugger or
// the driver's own script, never as a <script> element.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

export const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");
export const wcagTags = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"];

/** Runs in the page once axe is there; gives each violation as "rule at node: why". */
export async function axeViolations(tags) {
  const result = await window.axe.run(document, { runOnly: { type: "tag", values: tags } });
  return result.violations.flatMap((violation) =>
    violation.nodes.map((node) => `${violation.id} at ${node.target.join(" ")}: ${node.failureSummary}`),
  );
}

/** The same in the real app, through a WebDriver session. */
export async function driverAxeViolations(driver) {
  if (!(await driver.executeScript("return 'axe' in window"))) await driver.executeScript(axeSource);
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     (${axeViolations})(arguments[0]).then(done, (error) => done([String(error)]));`,
    wcagTags,
  );
}
