import { describe, expect, it } from "vitest";
import { cleanDiscordText, discordTime } from "./discordText";
import { channelKind, csvRows } from "./discordMessages";
import { normalizeText } from "./conversationExport";

const clean = (text: string) => normalizeText(cleanDiscordText(text), Infinity);

describe("cleaning a message", () => {
  it.each([
    ["a link, with or without a scheme or brackets", "look https://x.example/a?b=1 <https://y.example> www.z.example/p ok", "look ok"],
    ["an invite", "join discord.gg/AbCd or discord.com/invite/XyZ now", "join or now"],
    ["a masked link keeps its words", "see [the plan](https://x.example/plan) here", "see the plan here"],
    ["user, nick, role and channel mentions", "hi <@123456789012345678> <@!123456789012345678> <@&223456789012345678> in <#323456789012345678>", "hi in"],
    ["slash commands, simple and with a subcommand", "</roll:423456789012345678> then </remind me:423456789012345678>", "then"],
    ["time tags", "at <t:1700000000:R> or <t:1700000000>", "at or"],
    ["custom emoji keep their names only", "yay <:party:523456789012345678> <a:dance:523456789012345678>", "yay :party: :dance:"],
    ["e-mail addresses", "mail me at someone.else+x@mail.example.org please", "mail me at please"],
    ["long digit runs, short numbers stay", "call 0612345678 at 5 for 12345", "call at 5 for 12345"],
    ["links in italic and underline marks, or after a digit", "_https://docs.example/private?token=abc_ __discord.gg/AbCdEf__ __www.secret.example/p__ 1https://a.example", "_ __ __ 1"],
    ["a link inside a word of another script", "смотриhttps://x.example/a", "смотри"],
    ["an address after a mention's @", "ping @alice@example.com", "ping @"],
    ["phone numbers in groups", "call 555-123-4567 or +1 (555) 123-4567 or 030 1234 5678 or 06.12.34.56.78", "call or or or"],
    ["a card number", "card 4111 1111 1111 1111 ok", "card ok"],
    ["IBANs, grouped or not", "pay DE89 3704 0044 0532 0130 00 or GB82WEST12345698765432 thanks", "pay or thanks"],
    ["what only looks like an IBAN", "AB12 CATS DOGS stay", "AB12 CATS DOGS stay"],
    ["years, dates, times, spans and small counts stay", "in 2024, on 2024-05-06 or 06.05.2024 at 10:30, 2019-2024, 3 of 12 and 1 500", "in 2024, on 2024-05-06 or 06.05.2024 at 10:30, 2019-2024, 3 of 12 and 1 500"],
    ["quoted lines go, the reply stays", "> they said this\n> and this\nmy reply", "my reply"],
    ["a block quote runs to the end", "mine\n>>> theirs\nstill theirs", "mine"],
    ["a quote sign without its space is the user's own", ">_> fine", ">_> fine"],
    ["only markup leaves nothing", "<@123456789012345678> https://x.example", ""],
    ["plain words pass unchanged", "Привет, 世界! 🌷", "Привет, 世界! 🌷"],
  ])("%s", (_case, input, expected) => {
    expect(clean(input)).toBe(expected);
  });

  it("takes only text", () => {
    expect(cleanDiscordText(null)).toBe("");
    expect(cleanDiscordText(42)).toBe("");
  });
});

describe("reading a package's time as UTC", () => {
  it.each([
    ["JSON's form, no offset", "2022-09-09 00:14:25", "2022-09-09T00:14:25.000Z"],
    ["CSV's form with microseconds", "2020-08-25 22:54:05.726000+00:00", "2020-08-25T22:54:05.726Z"],
    ["CSV's form without a fraction", "2020-08-25 22:54:05+00:00", "2020-08-25T22:54:05.000Z"],
    ["another offset", "2021-01-01 01:30:00+02:00", "2020-12-31T23:30:00.000Z"],
    ["ISO with Z", "2023-05-06T07:08:09Z", "2023-05-06T07:08:09.000Z"],
    ["a day that does not exist", "2024-02-30 00:00:00", null],
    ["an hour that does not exist", "2024-02-01 24:00:00", null],
    ["a two-digit year", "0024-02-01 00:00:00", null],
    ["not a time", "yesterday", null],
    ["not text", 1662682465, null],
  ])("%s", (_case, input, expected) => {
    expect(discordTime(input)).toBe(expected);
  });
});

describe("the kind of place a channel is", () => {
  it.each([
    [{ type: 1 }, "direct"],
    [{ type: "DM" }, "direct"],
    [{ type: 3 }, "group"],
    [{ type: "GROUP_DM" }, "group"],
    [{ type: 0 }, "server"],
    [{ type: "GUILD_TEXT" }, "server"],
    [{ type: "PUBLIC_THREAD" }, "server"],
    [{ type: 18 }, "server"],
    [{ type: 99, guild: { id: "1" } }, "server"],
    [{ type: 99 }, null],
    [{ type: "SOMETHING_NEW" }, null],
    [{}, null],
    [[], null],
  ])("%j is %s", (channel, kind) => {
    expect(channelKind(channel)).toBe(kind);
  });
});

describe("CSV rows", () => {
  it("reads quoted commas, quotes and line breaks of every kind", () => {
    const text = '\ufeffID,Timestamp,Contents\r\n1,t,"a, ""b""\r\nc"\n2,t,plain\r3,t,\n';
    expect(csvRows(text)).toEqual([
      ["ID", "Timestamp", "Contents"],
      ["1", "t", 'a, "b"\r\nc'],
      ["2", "t", "plain"],
      ["3", "t", ""],
    ]);
  });

  it("ends an unclosed quote at the end of the file", () => {
    expect(csvRows('a,"b\nc')).toEqual([["a", "b\nc"]]);
  });
});
