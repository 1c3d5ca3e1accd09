import { describe, expect, it } from "vitest";
import { linkPeople } from "./mailPeople";
import type { Correspondent } from "./mailTypes";

const one = (address: string, name: string, count: number, months: Record<string, number>): Correspondent => ({ address, name, count, months });

describe("the people of one mail import", () => {
  it("are one person across mail, calendar and address book by a shared address, under the address book's name", () => {
    const people = linkPeople(
      [one("mara@example.org", "M. Lindqvist", 4, { "2026-10": 4 }), one("mara@home.example.net", "Mara", 2, { "2026-11": 2 })],
      [one("mara@example.org", "mara lindqvist", 3, { "2026-11": 3 })],
      [{ names: ["Mara Lindqvist", "Mara"], addresses: ["mara@example.org", "mara@home.example.net"] }],
    );
    // Two addresses of one card count together; the attendee is named as the card names her.
    expect(people.email).toEqual([{ source: "email", name: "Mara Lindqvist", messages: 6, months: { "2026-10": 4, "2026-11": 2 }, cue: null }]);
    expect(people.calendar).toEqual([{ source: "calendar", name: "Mara Lindqvist", messages: 3, months: { "2026-11": 3 }, cue: null }]);
    expect(people.contacts).toEqual([{ source: "contacts", name: "Mara Lindqvist", messages: 1, months: {}, cue: null }]);
  });

  it("names an attendee as the user's mail does, links a card by name alone, and leaves out cards of no one found", () => {
    const people = linkPeople(
      [one("jonas@example.org", "Jonas Weber", 1, { "2026-09": 1 })],
      [one("jonas@example.org", "jweber", 2, { "2026-09": 2 }), one("sato@example.net", "佐藤 花子", 1, { "2026-08": 1 })],
      [
        { names: ["佐藤 花子"], addresses: [] },
        { names: ["Ines Duarte"], addresses: ["ines@example.com"] },
      ],
    );
    expect(people.calendar.map((person) => person.name)).toEqual(["Jonas Weber", "佐藤 花子"]);
    expect(people.contacts.map((person) => person.name)).toEqual(["佐藤 花子"]);
    expect(JSON.stringify(people)).not.toContain("@");
  });
});
