// A small Discord data package as the download gives it since 2025 (title-case folders, JSON
// messages with bare big-number ids), with a marker in every field that must stay out.
import { strToU8, zipSync } from "fflate";

export const marker = "Zq7Marker";

const channel = (id, type, extra = {}) => JSON.stringify({ id, type, name: `general-${marker}`, recipients: [`${marker}-friend`], ...extra });
const messages = (rows) =>
  `[${rows
    .map(([id, time, text]) => `{"ID": ${id}, "Timestamp": "${time}", "Contents": ${JSON.stringify(text)}, "Attachments": "https://cdn.discordapp.com/attachments/1/2/${marker}.png"}`)
    .join(", ")}]`;

export const discordPackage = {
  documents: 2,
  kept: ["see you at the lake", "ship it tonight"],
  zip: zipSync({
    "Messages/c100000000000000001/channel.json": strToU8(channel("100000000000000001", "DM")),
    "Messages/c100000000000000001/messages.json": strToU8(
      messages([
        [1017588758238990388, "2024-03-05 10:00:03", `see you <@1017588758238990388> at the lake https://${marker}.example`],
        [1017588758238990387, "2024-03-05 10:00:02", ""],
      ]),
    ),
    "Messages/c100000000000000002/channel.json": strToU8(channel("100000000000000002", "GUILD_TEXT", { guild: { id: "1", name: `Guild ${marker}` } })),
    "Messages/c100000000000000002/messages.json": strToU8(messages([[1017588758238990389, "2023-01-02 03:04:05", `> ${marker} asked\nship it tonight`]])),
    "Messages/index.json": strToU8(JSON.stringify({ 100000000000000001: `Direct Message with ${marker}#0` })),
    "Account/user.json": strToU8(JSON.stringify({ username: marker, email: `${marker}@example.com` })),
    "Servers/1/guild.json": strToU8(JSON.stringify({ id: "1", name: marker })),
  }),
};
