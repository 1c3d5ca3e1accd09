import { describe, expect, it } from "vitest";
import { monthName } from "./format";

describe("monthName", () => {
  it.each([
    { year: 2026, month: 12, style: "short", name: "Dec 2026" },
    { year: 2026, month: 1, style: "long", name: "January 2026" },
    // Not 1945: a Date takes two-digit years as the 1900s unless told.
    { year: 45, month: 3, style: "long", name: "March 45" },
    // A vault may hold any month key; one past the last day a Date can hold reads as its key.
    { year: 999999, month: 7, style: "long", name: "999999-07" },
  ] as const)("$year-$month ($style) reads $name", ({ year, month, style, name }) => {
    expect(monthName(year, month, style)).toBe(name);
  });
});
