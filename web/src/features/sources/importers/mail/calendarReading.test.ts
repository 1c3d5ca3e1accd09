// @vitest-environment node
import { readFileSync, readdirSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { readCalendars, type CalendarFile } from "./calendarReading";
import { inTimeZone } from "../../../../testing/timeZone";

const FIXTURES = new URL("../../../../../../../shared/fixtures/mail/", import.meta.url);
const NOW = new Date("2024-06-15T12:00:00Z");

function fixture(name: string): CalendarFile {
  return { path: name, text: readFileSync(new URL(name, FIXTURES), "utf8") };
}
const khal = () => readdirSync(new URL("khal-vdir/", FIXTURES)).map((name) => fixture(`khal-vdir/${name}`));
const calendar = (...events: string[]) => `BEGIN:VCALENDAR\r\nVERSION:2.0\r\n${events.join("")}END:VCALENDAR\r\n`;
const event = (...lines: string[]) => `BEGIN:VEVENT\r\n${lines.join("\r\n")}\r\nEND:VEVENT\r\n`;
const read = (texts: string[], ownAddresses: string[] = []) =>
  readCalendars(
    texts.map((text, at) => ({ path: `${at}.ics`, text })),
    { now: NOW, ownAddresses },
  );

inTimeZone("UTC");

describe("readCalendars over the samples", () => {
  const bob = { address: "bob@example.net", name: "Builder, Bob", count: 3, months: { "2024-03": 1, "2024-04": 2 } };
  // google-like.ics, March: the weekly series' 4th (its 11th is excluded, its 18th cancelled, its
  // 25th moved to 1 April), the floating call, the Easter trip (once, where it starts) and the
  // Outlook-zoned event (00:30 on 1 April in Berlin is 22:30 on 31 March in UTC); not the
  // declined review. April: the moved occurrence, the 1st and the 8th. May: the birthday in
  // each year of the window. Bob is at the series' own occurrences; the moved one lists nobody.
  it.each([
    { sample: "khal-vdir", tz: "UTC", files: khal, months: { "2024-03": 6, "2024-04": 5 }, events: 11, attendees: [] },
    {
      sample: "google-like.ics",
      tz: "UTC",
      files: () => [fixture("google-like.ics")],
      months: { "2022-05": 1, "2023-05": 1, "2024-03": 4, "2024-04": 3, "2024-05": 1 },
      events: 10,
      attendees: [bob],
    },
    {
      sample: "google-like.ics",
      tz: "Europe/Berlin",
      files: () => [fixture("google-like.ics")],
      months: { "2022-05": 1, "2023-05": 1, "2024-03": 3, "2024-04": 4, "2024-05": 1 },
      events: 10,
      attendees: [bob],
    },
    {
      sample: "khal-vdir",
      tz: "America/Los_Angeles",
      files: khal,
      // 23:30 on 30 March in Berlin is still the 30th in Los Angeles; 10:00 on Mondays stays Monday.
      months: { "2024-03": 6, "2024-04": 5 },
      events: 11,
      attendees: [],
    },
  ])("$sample in $tz", ({ tz, files, months, events, attendees }) => {
    process.env.TZ = tz;
    expect(readCalendars(files(), { now: NOW, ownAddresses: [] })).toEqual({ months, events, attendees, skipped: 0 });
  });

  it("counts nothing after now, nor before the 36 months up to it", () => {
    const early = readCalendars([fixture("google-like.ics")], { now: new Date("2024-03-10T12:00:00Z"), ownAddresses: [] });
    expect(early.months).toEqual({ "2021-05": 1, "2022-05": 1, "2023-05": 1, "2024-03": 1 });
    const late = readCalendars([fixture("google-like.ics")], { now: new Date("2027-04-15T12:00:00Z"), ownAddresses: [] });
    expect(late.months).toEqual({ "2024-05": 1, "2025-05": 1, "2026-05": 1 });
  });

  it("skips only the event with a malformed line, and counts it", () => {
    const text = fixture("google-like.ics").text.replace("UID:floating@example.org\r\n", "UID:floating@example.org\r\nthis line has no colon\r\n");
    const reading = read([text]);
    expect(reading.skipped).toBe(1);
    expect(reading.events).toBe(9);
    expect(reading.months["2024-03"]).toBe(3);
  });

  it("keeps no title, description, place, link or room", () => {
    const reading = JSON.stringify([
      readCalendars([fixture("google-like.ics"), ...khal()], { now: NOW, ownAddresses: [] }),
      read([
        calendar(
          event(
            "UID:secret",
            "DTSTART:20240601T100000Z",
            "SUMMARY:Quarterly offsite",
            "DESCRIPTION:Bring the merger papers\\, https://docs.example/plan",
            "LOCATION:Hidden Cafe",
            "URL:https://meet.example/abc-defg",
            "CONFERENCE;VALUE=URI:https://video.example/room",
            "ATTENDEE;CN=Frank Ocean:mailto:frank@example.com",
          ),
        ),
      ]),
    ]);
    for (const word of ["sync", "Budget", "Easter", "Floating", "Outlook", "birthday", "standup", "Friday", "DST", "Room", "resource", "Quarterly", "merger", "docs.example", "Hidden", "meet.example", "video.example", "carol", "ada@"]) {
      expect(reading).not.toContain(word);
    }
    expect(reading).toContain("Frank Ocean");
  });
});

describe("readCalendars", () => {
  it("counts whom the user met, never rooms, systems, the user, nor anyone without a name", () => {
    const reading = read(
      [
        calendar(
          event(
            "UID:a",
            "DTSTART:20240501T100000Z",
            "ORGANIZER;CN=Calendar Bot:mailto:noreply@example.com",
            "ATTENDEE;CN=Me;PARTSTAT=ACCEPTED:mailto:me@example.org",
            "ATTENDEE;CUTYPE=ROOM;CN=Blue Room:mailto:blue@example.com",
            "ATTENDEE;CUTYPE=RESOURCE;CN=Projector:mailto:projector@example.com",
            "ATTENDEE:mailto:nameless@example.com",
            "ATTENDEE;CN=named@example.com:mailto:named@example.com",
            "ATTENDEE;CN=+49 170 1111111:mailto:phone@example.com",
            "ATTENDEE;CN=Eve Absent;PARTSTAT=DECLINED:mailto:eve@example.com",
            "ATTENDEE;CN=Frank Ocean:mailto:FRANK@Example.com",
          ),
          event("UID:b", "DTSTART:20240601T100000Z", "ORGANIZER;CN=Team:mailto:c_123@group.calendar.google.com", "ATTENDEE;CN=Frank:mailto:frank@example.com"),
          event("UID:c", "DTSTART:20240602T100000Z", "ORGANIZER;CN=Hana Organiser:mailto:hana@example.com", "ATTENDEE;CN=Frank:mailto:frank@example.com"),
        ),
      ],
      ["ME@example.org"],
    );
    expect(reading.attendees).toEqual([
      { address: "frank@example.com", name: "Frank", count: 3, months: { "2024-05": 1, "2024-06": 2 } },
      { address: "hana@example.com", name: "Hana Organiser", count: 1, months: { "2024-06": 1 } },
    ]);
    expect(reading.events).toBe(3);
  });

  it("leaves out what the user declined, by their own addresses or the calendar's", () => {
    const declined = event("UID:d", "DTSTART:20240601T100000Z", "ATTENDEE;CN=Me;PARTSTAT=DECLINED:mailto:me@example.org", "ATTENDEE;CN=Ina:mailto:ina@example.com");
    expect(read([calendar(declined)]).events).toBe(1);
    expect(read([calendar(declined)], [" Me@Example.org "])).toMatchObject({ events: 0, attendees: [] });
    expect(read([calendar(declined).replace("VERSION:2.0", "X-WR-CALNAME:me@example.org")]).events).toBe(0);
    // The calendar's own address speaks for that file only.
    expect(read([calendar(declined), calendar(event("UID:e", "DTSTART:20240601T100000Z")).replace("VERSION:2.0", "X-WR-CALNAME:me@example.org")]).events).toBe(2);
  });

  it("counts a moved occurrence where it moved to, across files, and a repeated event once", () => {
    const series = event("UID:weekly", "DTSTART:20240506T100000Z", "RRULE:FREQ=WEEKLY");
    const reading = read([
      calendar(series, event("UID:weekly", "RECURRENCE-ID:20240617T100000Z", "DTSTART:20240614T100000Z")),
      calendar(series, event("UID:weekly", "RECURRENCE-ID:20240610T100000Z", "DTSTART:20240620T100000Z")),
    ]);
    // 6, 13, 20, 27 May; 3 June, and 17 June moved to the 14th; the 10th moved past now.
    expect(reading).toMatchObject({ months: { "2024-05": 4, "2024-06": 2 }, events: 6, skipped: 0 });
  });

  // Walked from its start, a rule from 1900 would need 45,000 steps and be given up.
  it.each(["20000101T100000Z", "19000101T100000Z"])("counts a daily rule from %s for the window alone, and skips a rule nothing can fulfil", (start) => {
    const expected: Record<string, number> = {};
    for (let day = new Date(Date.UTC(2021, 6, 1, 10)); day <= NOW; day = new Date(day.getTime() + 86_400_000)) {
      const month = day.toISOString().slice(0, 7);
      expected[month] = (expected[month] ?? 0) + 1;
    }
    const reading = read([
      calendar(
        event("UID:daily", `DTSTART:${start}`, "RRULE:FREQ=DAILY"),
        // ical.js would step through the days for ever looking for a 31 February.
        event("UID:never", "DTSTART:20000101T100000Z", "RRULE:FREQ=DAILY;BYMONTH=2;BYMONTHDAY=31"),
      ),
    ]);
    expect(reading.months).toEqual(expected);
    expect(reading).toMatchObject({ events: 1081, skipped: 1 });
  });

  it("skips an event cut off, without a start, or with an unreadable one", () => {
    const reading = read([
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:cut\r\nDTSTART:20240601T100000Z\r\n" +
        event("UID:whole", "DTSTART:20240602T100000Z") +
        event("UID:nostart") +
        event("UID:garbled", "DTSTART:2024-06-03") +
        "BEGIN:VEVENT\r\nUID:end\r\nDTSTART:20240604T100000Z\r\n",
    ]);
    expect(reading).toMatchObject({ months: { "2024-06": 1 }, events: 1, skipped: 4 });
  });
});
