// Writes a Discord data package as the download gives it since 2025: one zip with title-case
// folders, a Messages/c<id>/ folder per channel (channel.json, messages.json newest first with
// bare big-number ids), Messages/index.json naming every channel, and the Account/, Servers/ and
// Activity/ folders a reader must pass over, at sizes a long-used account has. A few channels
// hold most of the messages, as in real use. The same counts always give the same bytes.
import { strToU8 } from "fflate";
import { repeatableNumbers, skewedIndex } from "./repeatableNumbers.mjs";
import { zipWriter } from "./zipWriter.mjs";

const DISCORD_EPOCH = 1420070400000n;
const FIRST = Date.UTC(2017, 0, 1);
const LAST = Date.UTC(2026, 10, 30);
const words = [
  "ok", "lol", "tonight", "anyone", "raid", "patch", "café", "naïve", "the", "build", "ship", "it", "is",
  "broken", "again", "🎉", "😂", "gg", "おはよう", "新年快乐", "Zürich", "weekend", "stream", "later", "brb",
  "deploy", "merge", "review", "docs", "thanks", "see", "you", "at", "lake", "map", "queue", "ranked",
];

function snowflake(next, ms) {
  return String(((BigInt(ms) - DISCORD_EPOCH) << 22n) | BigInt(next() & 0x3fffff));
}

function utcStamp(ms) {
  return new Date(ms).toISOString().slice(0, 19).replace("T", " ");
}

// Discord markdown as people write it: mostly plain chat, with mentions, links, custom emoji,
// time tags, quotes and attachment-only posts mixed in.
function contents(next) {
  const roll = next() % 100;
  if (roll < 5) return "";
  const length = roll < 80 ? 2 + (next() % 14) : 20 + (next() % 120);
  const out = [];
  for (let i = 0; i < length; i++) out.push(words[next() % words.length]);
  const id = () => snowflake(next, FIRST + (next() % 1e9));
  if (roll % 7 === 0) out.splice(1, 0, `<@${id()}>`);
  if (roll % 11 === 0) out.push(`https://example.com/watch?v=${next().toString(36)}`);
  if (roll % 13 === 0) out.push(`<:blobwave:${id()}>`);
  if (roll % 17 === 0) out.push(`<t:${1600000000 + (next() % 1e8)}:R>`);
  if (roll % 19 === 0) return `> ${out.slice(0, 4).join(" ")}\n${out.slice(4).join(" ")}`;
  return out.join(" ");
}

function attachments(next, ms) {
  if (next() % 20 !== 0) return "";
  return `https://cdn.discordapp.com/attachments/${snowflake(next, ms)}/${snowflake(next, ms)}/IMG_${next() % 10000}.jpg`;
}

// Python's json.dumps layout, which the package's files follow.
const json = (value) => JSON.stringify(value).replace(/","/g, '", "').replace(/":/g, '": ');

function channelJson(next, id, index) {
  if (index % 7 === 0) return json({ id, type: "DM", recipients: [snowflake(next, LAST), snowflake(next, LAST)] });
  if (index % 40 === 1) return json({ id, type: "GROUP_DM", name: `crew ${index}`, recipients: [snowflake(next, LAST), snowflake(next, LAST), snowflake(next, LAST)] });
  const guild = 1 + (index % 150);
  return json({ id, type: index % 9 === 2 ? "PUBLIC_THREAD" : "GUILD_TEXT", name: `channel-${index}`, guild: { id: String(guild * 1e15), name: `Server ${guild}` } });
}

function messagesJson(next, count) {
  const times = Array.from({ length: count }, () => FIRST + Math.floor((next() / 4294967296) * (LAST - FIRST)));
  times.sort((a, b) => b - a);
  const rows = times.map(
    (ms) => `{"ID": ${snowflake(next, ms)}, "Timestamp": "${utcStamp(ms)}", "Contents": ${JSON.stringify(contents(next))}, "Attachments": ${JSON.stringify(attachments(next, ms))}}`,
  );
  return `[${rows.join(", ")}]`;
}

// Everything the reader must never open, at the sizes of an account used for years: the account
// with its friends and settings, the servers with their audit logs, and the analytics events.
function skippedFolders(next, zip) {
  const people = Array.from({ length: 1500 }, (_, i) => ({
    id: snowflake(next, FIRST + i),
    type: 1,
    nickname: null,
    user: { id: snowflake(next, FIRST + i), username: `friend${i}`, global_name: `Friend ${i}`, avatar: next().toString(16), discriminator: "0" },
  }));
  const guildSettings = Array.from({ length: 150 }, (_, i) => ({
    guild_id: String((i + 1) * 1e15),
    muted: false,
    channel_overrides: Array.from({ length: 20 }, () => ({ channel_id: snowflake(next, LAST), muted: next() % 2 === 0, message_notifications: 3 })),
  }));
  zip.add("Account/user.json", strToU8(
    json({ id: snowflake(next, FIRST), username: "someone", email: "someone@example.com", ip: "203.0.113.7", relationships: people, guild_settings: guildSettings }),
  ));
  const avatar = new Uint8Array(300_000);
  for (let i = 0; i < avatar.length; i += 4) new DataView(avatar.buffer).setUint32(i, next());
  zip.add("Account/avatar.png", avatar);
  const servers = {};
  for (let guild = 1; guild <= 150; guild++) {
    const id = String(guild * 1e15);
    servers[id] = `Server ${guild}`;
    zip.add(`Servers/${id}/guild.json`, strToU8(json({ id, name: `Server ${guild}` })));
    if (guild % 10 === 0) {
      const log = Array.from({ length: 400 }, () => ({ id: snowflake(next, LAST), user_id: snowflake(next, LAST), action_type: next() % 80, changes: [{ key: "name", old_value: "a", new_value: "b" }] }));
      zip.add(`Servers/${id}/audit-log.json`, strToU8(json(log)));
    }
  }
  zip.add("Servers/index.json", strToU8(json(servers)));
  const events = [];
  for (let i = 0; i < 150_000; i++) {
    events.push(json({ event_type: ["app_opened", "channel_opened", "message_sent", "voice_join"][next() % 4], event_id: next().toString(36), user_id: "1", channel_id: snowflake(next, LAST), timestamp: utcStamp(FIRST + (next() % 3e11)), os: "Linux", client_version: "0.0.93" }));
  }
  zip.add("Activity/analytics/events-2025-00000-of-00001.json", strToU8(events.join("\n")));
}

/** Writes the package to `path`; answers its size in bytes. */
export async function generateDiscordPackage(path, { messages, channels }) {
  const next = repeatableNumbers(20251201);
  // Every channel holds at least one message; the rest go mostly to a few busy ones.
  const counts = new Array(channels).fill(1);
  for (let i = channels; i < messages; i++) counts[skewedIndex(next, channels)]++;
  const zip = zipWriter(path);
  const index = {};
  counts.forEach((count, i) => {
    const id = snowflake(next, FIRST + i * 1000);
    index[id] = i % 7 === 0 ? `Direct Message with friend${i}#0` : `channel-${i} in Server ${1 + (i % 150)}`;
    zip.add(`Messages/c${id}/channel.json`, strToU8(channelJson(next, id, i)));
    zip.add(`Messages/c${id}/messages.json`, strToU8(messagesJson(next, count)));
  });
  zip.add("Messages/index.json", strToU8(json(index)));
  skippedFolders(next, zip);
  return zip.end();
}
