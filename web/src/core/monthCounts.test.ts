import { describe, expect, it } from "vitest";
import { latestMonths, monthOrder, trend } from "./monthCounts";

describe("a month key", () => {
  it.each([
    ["2026-12", 2026 * 12 + 11],
    ["0024-02", 24 * 12 + 1],
    ["-0001-01", -12],
    ["12345-06", 12345 * 12 + 5],
    ["2026-13", null],
    ["2026-00", null],
    ["26-09", null],
    ["2026-1", null],
    ["2026/12", null],
    ["1234567-01", null],
    ["20a6-01", null],
    ["--2026-01", null],
    ["", null],
  ])("%j is month %j", (key, order) => {
    expect(monthOrder(key)).toBe(order);
  });
});

describe("months of evidence", () => {
  it("keep the latest three years of whole positive counts, in time order", () => {
    const stored = { "2026-12": 1, "2022-01": 5, "2026-11": 0, "2026-10": 2.5, "2026-09": "3", junk: 4 };
    expect(latestMonths(stored)).toEqual({ "2022-01": 5, "2026-12": 1 });
    const forty = Object.fromEntries(Array.from({ length: 40 }, (_, i) => [`${2023 + Math.floor(i / 12)}-${String((i % 12) + 1).padStart(2, "0")}`, 1]));
    expect(Object.keys(latestMonths(forty))).toHaveLength(36);
    expect(Object.keys(latestMonths(forty))[0]).toBe("2023-05");
  });

  it("compare the last three months with the three before, up to the present month", () => {
    const now = new Date(2026, 11, 17);
    expect(trend({ "2026-12": 5, "2026-10": 5, "2026-09": 3, "2026-07": 3, "2026-06": 100, "2027-01": 50 }, now)).toEqual({ last: 10, before: 6, direction: "up" });
    expect(trend({ "2026-08": 1 }, now)).toEqual({ last: 0, before: 1, direction: "down" });
    expect(trend({}, now)).toEqual({ last: 0, before: 0, direction: "steady" });
  });
});
