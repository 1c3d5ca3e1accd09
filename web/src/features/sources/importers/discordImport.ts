// The road from a picked Discord package (the zip as downloaded, or its unpacked folder) to an
// import result. The messages folder is found by its shape, since its name changes with the
// package's age and the account's language: the parent of any channel folder (c<id>/ or, before
// mid-2021, <id>/) that holds a channel.json. Only channel.json and the messages file of such
// folders are ever opened; index.json, the account, servers and activity are never read.

import { EXPORT_SIZE_LIMIT } from "./conversationExport";
import { createDiscordReader, discordTexts } from "./discordPackage";
import { channelKind, csvMessages, isOneToOne, jsonMessages, type RawMessage } from "./discordMessages";
import { readingProgress, type ExportProgress } from "./exportImport";
import { listZipMembers, readZipMember, ZipError } from "./zipArchive";
import type { TextPlatform } from "../../../core/platformTexts";
import type { ImportResult } from "../../../core/snapshot";

// One file of the package, wherever it lies: a zip member or a file of the picked folder.
export interface PackageEntry {
  path: string;
  size: number;
  read(onBytes: (bytes: number) => void): Promise<Uint8Array>;
}

export interface ChannelFiles {
  // The channel id, exactly as the folder's name spells it.
  folder: string;
  channel: PackageEntry;
  messages: PackageEntry;
  format: "json" | "csv";
}

const CHANNEL_FILE = /^(?:(.*)\/)?(c?\d{16,20})\/channel\.json$/i;
const MESSAGES_FILE = /\/messages\.(json|csv)$/i;
const ZIP_TYPES = new Set(["application/zip", "application/x-zip-compressed"]);

function parentOf(path: string): string {
  return path.slice(0, Math.max(path.lastIndexOf("/"), 0)).toLowerCase();
}

/**
 * The channel folders of one package in the order their channel.json stands, each with the
 * messages file it holds (JSON where both are present). A channel folder without a messages
 * file has nothing to read. The messages folder is the one parent that holds the most channel
 * folders (the first of equals): a folder of that shape anywhere else, under Servers/ say, is
 * not one of the user's channels.
 */
export function findChannels(entries: readonly PackageEntry[]): ChannelFiles[] {
  const messagesOf = new Map<string, Map<string, PackageEntry>>();
  const channelFiles: { entry: PackageEntry; id: string; parent: string }[] = [];
  const channelsIn = new Map<string, number>();
  for (const entry of entries) {
    const format = MESSAGES_FILE.exec(entry.path)?.[1]?.toLowerCase();
    if (format) {
      const folder = parentOf(entry.path);
      if (!messagesOf.has(folder)) messagesOf.set(folder, new Map());
      messagesOf.get(folder)?.set(format, entry);
    }
    const shape = CHANNEL_FILE.exec(entry.path);
    if (shape) {
      const parent = (shape[1] ?? "").toLowerCase();
      channelFiles.push({ entry, id: shape[2], parent });
      channelsIn.set(parent, (channelsIn.get(parent) ?? 0) + 1);
    }
  }
  let messagesFolder: string | null = null;
  for (const [parent, count] of channelsIn) if (messagesFolder === null || count > (channelsIn.get(messagesFolder) ?? 0)) messagesFolder = parent;

  const channels: ChannelFiles[] = [];
  for (const { entry, id, parent } of channelFiles) {
    if (parent !== messagesFolder) continue;
    const files = messagesOf.get(parentOf(entry.path));
    const json = files?.get("json");
    const messages = json ?? files?.get("csv");
    // "c" came in mid-2021; without it, an older package of the same channel gives the same ids.
    if (messages) channels.push({ folder: id.replace(/^c/i, ""), channel: entry, messages, format: json ? "json" : "csv" });
  }
  return channels;
}

function isZip(file: File): boolean {
  return file.name.toLowerCase().endsWith(".zip") || ZIP_TYPES.has(file.type);
}

async function zipEntries(archive: File): Promise<PackageEntry[]> {
  let members;
  try {
    members = await listZipMembers(archive);
  } catch (failure) {
    if (failure instanceof ZipError) throw new Error(discordTexts.notAPackage);
    throw failure;
  }
  return members.map((member) => ({
    path: member.path,
    size: member.size,
    read: (onBytes) => readZipMember(archive, member, onBytes),
  }));
}

// A folder picked whole gives each file its path below the folder; a file picked alone has none.
function folderEntry(file: File): PackageEntry {
  return {
    path: file.webkitRelativePath || file.name,
    size: file.size,
    async read(onBytes) {
      const bytes = new Uint8Array(await file.arrayBuffer());
      onBytes(bytes.length);
      return bytes;
    },
  };
}

// Each picked zip is a package of its own, and so are the files picked beside them: two
// packages hold the same paths, which must not be taken for each other's.
export async function packages(files: readonly File[]): Promise<PackageEntry[][]> {
  const loose = files.filter((file) => !isZip(file)).map(folderEntry);
  const found = loose.length > 0 ? [loose] : [];
  for (const archive of files.filter(isZip)) found.push(await zipEntries(archive));
  return found;
}

const decoder = new TextDecoder("utf-8");

// A channel whose files are damaged, oversized or of another shape gives null; the rest of the
// package is still read.
async function readChannel(files: ChannelFiles, onBytes: (bytes: number) => void) {
  if (files.channel.size > EXPORT_SIZE_LIMIT || files.messages.size > EXPORT_SIZE_LIMIT) return null;
  try {
    const channel: unknown = JSON.parse(decoder.decode(await files.channel.read(onBytes)));
    const kind = channelKind(channel);
    const text = decoder.decode(await files.messages.read((bytes) => onBytes(files.channel.size + bytes)));
    const messages: RawMessage[] | null = files.format === "json" ? jsonMessages(JSON.parse(text)) : csvMessages(text);
    return kind && messages ? { kind, messages, oneToOne: isOneToOne(channel) } : null;
  } catch (failure) {
    if (failure instanceof ZipError || failure instanceof SyntaxError) return null;
    throw failure;
  }
}

// Each channel's files one after another, the channels in the order they first appear: two
// packages of one account give most channels twice.
function byChannel(channels: readonly ChannelFiles[]): ChannelFiles[] {
  const groups = new Map<string, ChannelFiles[]>();
  for (const files of channels) {
    const group = groups.get(files.folder);
    if (group) group.push(files);
    else groups.set(files.folder, [files]);
  }
  return [...groups.values()].flat();
}

export async function importDiscordFiles(
  files: readonly File[],
  now: Date,
  onProgress: (progress: ExportProgress) => void,
  platform: TextPlatform = "preview",
): Promise<ImportResult> {
  const channels = byChannel((await packages(files)).flatMap(findChannels));
  if (channels.length === 0) throw new Error(discordTexts.notAPackage);
  const total = channels.reduce((sum, files) => sum + files.channel.size + files.messages.size, 0);
  const report = readingProgress(total, onProgress);
  const reader = createDiscordReader(now, platform);
  let before = 0;
  for (const files of channels) {
    const channel = await readChannel(files, (bytes) => report(before + bytes));
    if (channel) reader.addChannel(files.folder, channel.kind, channel.messages, channel.oneToOne);
    else reader.skipChannel();
    before += files.channel.size + files.messages.size;
    report(before);
  }
  onProgress({ phase: "reducing" });
  return reader.finish();
}
