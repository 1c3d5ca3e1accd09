import { describe, expect, it } from "vitest";
import { followContrastPreference } from "./contrastPreference";

// A media query whose answer the test changes, as a browser's settings would.
function queryAnswering(matches: boolean) {
  const target = new EventTarget();
  const query = Object.assign(target, { matches, media: "(prefers-contrast: more)" }) as unknown as MediaQueryList;
  const answer = (now: boolean) => {
    Object.assign(query, { matches: now });
    target.dispatchEvent(Object.assign(new Event("change"), { matches: now }));
  };
  return { query, answer };
}

describe("high contrast as the root element's attribute", () => {
  it("follows the browser's prefers-contrast from the start and as it changes", () => {
    const root = document.createElement("html");
    const { query, answer } = queryAnswering(true);
    followContrastPreference(root, query);
    expect(root.getAttribute("data-contrast")).toBe("more");
    answer(false);
    expect(root.hasAttribute("data-contrast")).toBe(false);
    answer(true);
    expect(root.getAttribute("data-contrast")).toBe("more");
  });

  it("leaves what the shell set where the engine never reports more contrast", () => {
    const root = document.createElement("html");
    root.setAttribute("data-contrast", "more");
    followContrastPreference(root, queryAnswering(false).query);
    expect(root.getAttribute("data-contrast")).toBe("more");
  });
});
