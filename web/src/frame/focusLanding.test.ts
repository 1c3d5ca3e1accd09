import { describe, expect, it } from "vitest";
import { focusLandingAfter, type FocusFacts } from "./focusLanding";

const rest: FocusFacts = { view: "sources", notice: null, sampleView: false, importProgress: null, sources: [{ kind: "photos" }] };
const notice = { id: 1, tone: "safe" as const, text: "Done." };
const reading = { label: "Reading", fraction: 0 };

describe("where focus lands after a change", () => {
  it.each([
    ["the view changes", rest, { ...rest, view: "lioro" }, { to: "heading" }],
    ["the notice is dismissed", { ...rest, notice }, rest, { to: "heading" }],
    ["the sample view is hidden", { ...rest, sampleView: true }, rest, { to: "heading" }],
    ["an import begins", rest, { ...rest, importProgress: reading }, { to: "importCard" }],
    // The end of an import also hides the sample view and raises a notice: the card still wins.
    ["an import ends", { ...rest, importProgress: reading, sampleView: true }, { ...rest, notice }, { to: "importCard" }],
    ["a source is forgotten", { ...rest, notice }, { ...rest, sources: [] }, { to: "sourceCard", kind: "photos" }],
    ["a source is connected", { ...rest, sampleView: true }, { ...rest, sources: [{ kind: "photos" }, { kind: "chatgpt" }] }, { to: "sourceCard", kind: "chatgpt" }],
    ["a notice appears", rest, { ...rest, notice }, null],
    ["a notice replaces another", { ...rest, notice }, { ...rest, notice: { ...notice, id: 2 } }, null],
    ["an import makes progress", { ...rest, importProgress: reading }, { ...rest, importProgress: { label: "Reducing", fraction: null } }, null],
  ] as const)("when %s", (_, before, after, landing) => {
    expect(focusLandingAfter(before as FocusFacts, after as FocusFacts)).toEqual(landing);
  });
});
