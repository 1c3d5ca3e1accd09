// @vitest-environment node
import { expect, it } from "vitest";
import { calendarOrContactsKindOf } from "./calendarOrContactsKind";

it.each([
  ["BEGIN:VCALENDAR\r\nVERSION:2.0", "calendar"],
  ["\uFEFF\r\n  begin:vcard\nVERSION:2.1", "contacts"],
  ["BEGIN:VCARD", "contacts"],
  ["BEGIN:VCARDS\r\n", null],
  ["From alice@example.org Mon Jan  1 00:00:00 2024\nBEGIN:VCARD", null],
  ["", null],
] as const)("%j is %s", (head, kind) => {
  expect(calendarOrContactsKindOf(head)).toBe(kind);
});
