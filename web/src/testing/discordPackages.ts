// Discord data packages in every layout the importer meets, built from the package's schemas
// (channel.json, messages.json, messages.csv and the sections beside them). Every field that
// must stay out of the vault carries MARKER, and so do the ids the cleaning must remove.

import { strToU8, zipSync, type Zippable } from "fflate";

export const MARKER = "Zq7Marker";
// A channel's id, a guild's id, a user's id: digits a document must never carry.
export const MARKED_ID = "777666555444333222";

export type Layout = "csv-2020" | "csv-2021" | "json-2024" | "title-2025" | "translated" | "messages-only";

export interface PackageMessage {
  timestamp: string;
  contents: string;
  attachments?: string;
}

export interface PackageChannel {
  id: string;
  type: number | string;
  guild?: boolean;
  // Newest first, as the package writes them.
  messages: PackageMessage[];
}

interface LayoutShape {
  top: { account: string; messages: string; servers: string; activity: string };
  channelFolder: (id: string) => string;
  format: "csv" | "json";
  sections: boolean;
}

const lower = { account: "account", messages: "messages", servers: "servers", activity: "activity" };
const title = { account: "Account", messages: "Messages", servers: "Servers", activity: "Activity" };

export const layouts: Record<Layout, LayoutShape> = {
  "csv-2020": { top: lower, channelFolder: (id) => id, format: "csv", sections: true },
  "csv-2021": { top: lower, channelFolder: (id) => `c${id}`, format: "csv", sections: true },
  "json-2024": { top: lower, channelFolder: (id) => `c${id}`, format: "json", sections: true },
  "title-2025": { top: title, channelFolder: (id) => `c${id}`, format: "json", sections: true },
  translated: {
    top: { account: "Compte", messages: "Mensajes", servers: "Serveurs", activity: "Aktivität" },
    channelFolder: (id) => `c${id}`,
    format: "json",
    sections: true,
  },
  "messages-only": { top: title, channelFolder: (id) => `c${id}`, format: "json", sections: false },
};

// Names, recipients and guilds as the package writes them, each carrying the marker.
function channelJson(channel: PackageChannel): string {
  return JSON.stringify({
    id: channel.id,
    type: channel.type,
    name: `general-${MARKER}`,
    recipients: [MARKED_ID, `${MARKER}-friend`],
    ...(channel.guild ? { guild: { id: MARKED_ID, name: `Guild ${MARKER}` } } : {}),
  });
}

const attachment = (message: PackageMessage) =>
  message.attachments ?? `https://cdn.discordapp.com/attachments/${MARKED_ID}/1/${MARKER}-holiday.jpg`;

// IDs stand bare, larger than 2^53, as Discord writes them.
function messagesJson(channel: PackageChannel): string {
  const rows = channel.messages.map(
    (message, i) =>
      `{"ID": ${MARKED_ID}${i}, "Timestamp": ${JSON.stringify(message.timestamp)}, "Contents": ${JSON.stringify(message.contents)}, "Attachments": ${JSON.stringify(attachment(message))}}`,
  );
  return `[${rows.join(", ")}]`;
}

function csvField(value: string): string {
  return /[",\r\n]/.test(value) ? `"${value.replaceAll('"', '""')}"` : value;
}

function messagesCsv(channel: PackageChannel): string {
  const rows = channel.messages.map((message, i) =>
    [`${MARKED_ID}${i}`, message.timestamp, message.contents, attachment(message)].map(csvField).join(","),
  );
  return ["ID,Timestamp,Contents,Attachments", ...rows].join("\n") + "\n";
}

// The package's files by path, before zipping.
export function packageFiles(layout: Layout, channels: readonly PackageChannel[], root = ""): Record<string, string> {
  const shape = layouts[layout];
  const files: Record<string, string> = {};
  const messages = `${root}${shape.top.messages}`;
  for (const channel of channels) {
    const folder = `${messages}/${shape.channelFolder(channel.id)}`;
    files[`${folder}/channel.json`] = channelJson(channel);
    files[`${folder}/messages.${shape.format}`] = shape.format === "json" ? messagesJson(channel) : messagesCsv(channel);
  }
  files[`${messages}/index.json`] = JSON.stringify(
    Object.fromEntries(channels.map((channel) => [channel.id, `Direct Message with ${MARKER}#0`])),
  );
  if (shape.sections) {
    files[`${root}${shape.top.account}/user.json`] = JSON.stringify({
      id: MARKED_ID,
      username: MARKER,
      email: `${MARKER}@example.com`,
      ip: "203.0.113.7",
      notes: { [MARKED_ID]: `note ${MARKER}` },
    });
    files[`${root}${shape.top.servers}/${MARKED_ID}/guild.json`] = JSON.stringify({ id: MARKED_ID, name: MARKER });
    files[`${root}${shape.top.servers}/index.json`] = JSON.stringify({ [MARKED_ID]: MARKER });
    files[`${root}${shape.top.activity}/analytics/events-2024-00000-of-00001.json`] =
      `{"event_type":"${MARKER}","user_id":"${MARKED_ID}"}\n`;
  }
  return files;
}

export function zipOf(files: Record<string, string>): Uint8Array {
  const entries: Zippable = {};
  for (const [path, text] of Object.entries(files)) entries[path] = strToU8(text);
  return zipSync(entries);
}

export function packageZip(layout: Layout, channels: readonly PackageChannel[], root = ""): File {
  const bytes = zipOf(packageFiles(layout, channels, root));
  return new File([bytes as Uint8Array<ArrayBuffer>], "package.zip", { type: "application/zip" });
}

// The files of an unpacked package as a folder chooser hands them over: each with its path
// below the picked folder.
export function packageFolder(files: Record<string, string>, folder = "package"): File[] {
  return Object.entries(files).map(([path, text]) => {
    const file = new File([text], path.slice(path.lastIndexOf("/") + 1));
    Object.defineProperty(file, "webkitRelativePath", { value: `${folder}/${path}` });
    return file;
  });
}
