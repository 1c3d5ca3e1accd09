import { describe, expect, it } from "vitest";
import { importDiscordFiles } from "../../features/sources/importers/discordImport";
import { packageFiles, packageZip, zipOf, type PackageChannel, type PackageMessage } from "../../testing/discordPackages";

const NOW = new Date("2026-12-17T12:00:00.000Z");

// Sent on the 10th at noon, so the local month is the UTC month in any time zone within ±11 h.
const sent = (month: string, contents: string, day = 10): PackageMessage => ({ timestamp: `${month}-${String(day).padStart(2, "0")} 12:00:00`, contents });

function channel(id: string, type: number | string, messages: PackageMessage[], guild = false): PackageChannel {
  return { id, type, guild, messages };
}

const read = async (files: File[]) => (await importDiscordFiles(files, NOW, () => {})).found ?? [];

describe("people in a Discord package", () => {
  it("counts each one-to-one conversation per month, and nothing of group chats or server channels", async () => {
    const found = await read([
      packageZip("json-2024", [
        channel("100000000000000001", "DM", [sent("2024-03", "see you"), sent("2024-02", "ok", 11), sent("2024-02", "", 12)]),
        channel("100000000000000002", "GROUP_DM", [sent("2024-01", "hey Sam"), sent("2024-01", "thanks Sam", 11), sent("2024-01", "Sam, when?", 12)]),
        channel("100000000000000003", "GUILD_TEXT", [sent("2024-01", "hey Robin")], true),
      ]),
    ]);
    // The picture sent alone (no text) counts as a message sent to that person.
    expect(found).toEqual([{ source: "discord", name: null, messages: 3, months: { "2024-03": 1, "2024-02": 2 }, cue: null }]);
    expect(found[0].conversation).toBe("100000000000000001");
    expect(JSON.stringify(found)).not.toContain("100000000000000001");
  });

  it("passes over a direct message with other than two recipients", async () => {
    const files = packageFiles("title-2025", [channel("100000000000000001", 1, [sent("2024-01", "hi")])]);
    files["Messages/c100000000000000001/channel.json"] = JSON.stringify({ id: "100000000000000001", type: 1, recipients: ["1"] });
    expect(await read([new File([zipOf(files) as Uint8Array<ArrayBuffer>], "package.zip")])).toEqual([]);
  });

  // Each row: the user's lines in one conversation, and the name offered for it.
  const addressed: Array<[string, string[], string | null]> = [
    ["three greetings", ["hey Maya", "thanks Maya, see you", "Maya, did you get home?", "lol yes"], "Maya"],
    ["three in lower case", ["hey jonas", "thanks jonas", "jonas, the game is on"], "Jonas"],
    ["only twice", ["hey Maya", "thanks Maya", "ok"], null],
    ["two names as often", ["hey Ana", "hey Bea", "thanks Ana", "thanks Bea", "Ana, hi", "Bea, hi"], null],
    ["words, not names", ["hey man", "thanks man", "ok, sure", "yeah, fine", "so, anyway", "hey there"], null],
    ["a name that is a word, in lower case", ["hey will", "thanks will", "will, come"], null],
  ];

  it.each(addressed)("offers a name for %s", async (_, lines, name) => {
    const messages = lines.map((line, i) => sent("2024-05", line, i + 1));
    const [found] = await read([packageZip("json-2024", [channel("100000000000000001", 1, messages)])]);
    expect(found.name).toBe(name);
  });

  it("counts a message that two picked packages both hold once", async () => {
    const older = [sent("2024-01", "hey Maya"), sent("2024-02", "thanks Maya"), sent("2024-03", "Maya, ok")];
    const newer = [sent("2024-04", "hey Maya again"), ...older];
    const found = await read([packageZip("csv-2021", [channel("100000000000000001", 1, older)]), packageZip("title-2025", [channel("100000000000000001", "DM", newer)])]);
    expect(found).toEqual([{ source: "discord", name: "Maya", messages: 4, months: { "2024-01": 1, "2024-02": 1, "2024-03": 1, "2024-04": 1 }, cue: null }]);
  });
});
