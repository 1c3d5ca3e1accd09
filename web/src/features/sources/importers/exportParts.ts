// Finds the conversations in whatever the user handed over: one conversations.json as before,
// the numbered shards of a 2026 export (conversations-000.json, conversations-001.json, …)
// picked together or found among the files of the unzipped export folder, or the export's zip
// exactly as downloaded. Everything else in an export (chat.html, user.json, the manifest,
// photos) is never read.

import { EXPORT_SIZE_LIMIT, exportTexts } from "./conversationExport";
import { readFileText, streamFileBytes } from "./exportText";
import { listZipMembers, readZipMember, streamZipMember, ZipError, type ZipMember } from "./zipArchive";

// One conversations file to read, wherever it lies; its size is what reading it will decode.
export interface ExportPart {
  size: number;
  // Its bytes in order, as they are read.
  stream(onChunk: (bytes: Uint8Array) => void): Promise<void>;
  // Its whole text at once.
  read(onBytes: (bytesRead: number) => void): Promise<string>;
}

interface NamedPart extends ExportPart {
  name: string;
}

// At any depth: an export zipped again by the user, or picked as the folder above it, keeps its
// conversations one folder down.
const CONVERSATIONS_FILE = /^conversations(?:-(\d+))?\.json$/i;
const ZIP_TYPES = new Set(["application/zip", "application/x-zip-compressed"]);

function baseName(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1);
}

function isZip(file: File): boolean {
  return file.name.toLowerCase().endsWith(".zip") || ZIP_TYPES.has(file.type);
}

function filePart(file: File): NamedPart {
  return {
    name: file.name,
    size: file.size,
    stream: (onChunk) => streamFileBytes(file, onChunk),
    read: (onBytes) => readFileText(file, (fraction) => onBytes(fraction * file.size)),
  };
}

// A damaged archive says no more than that it is not an export the importer can read.
async function asExport<T>(work: Promise<T>): Promise<T> {
  try {
    return await work;
  } catch (failure) {
    if (failure instanceof ZipError) throw new Error(exportTexts.notAnExport);
    throw failure;
  }
}

function memberPart(archive: File, member: ZipMember): NamedPart {
  return {
    name: baseName(member.path),
    size: member.size,
    stream: (onChunk) => asExport(streamZipMember(archive, member, onChunk)),
    async read(onBytes) {
      const bytes = await asExport(readZipMember(archive, member, onBytes));
      return new TextDecoder("utf-8").decode(bytes);
    },
  };
}

async function zipParts(archive: File): Promise<NamedPart[]> {
  const members = await asExport(listZipMembers(archive));
  return members
    .filter((member) => CONVERSATIONS_FILE.test(baseName(member.path)))
    .map((member) => memberPart(archive, member));
}

// An export holds either one conversations.json or its shards. Where both turn up, the shards
// win, read by their number whatever order they came in; shards of the same number keep the
// order they came in.
function conversationsOf(parts: NamedPart[]): NamedPart[] {
  const numbered = parts
    .map((part) => ({ part, number: CONVERSATIONS_FILE.exec(part.name)?.[1] }))
    .filter((entry): entry is { part: NamedPart; number: string } => entry.number !== undefined);
  if (numbered.length === 0) return parts;
  return numbered.sort((a, b) => Number(a.number) - Number(b.number)).map((entry) => entry.part);
}

/**
 * The conversations files to read, in reading order. Zips are opened only where no
 * conversations file lies among the picked files themselves, so a folder that holds the
 * unzipped export beside its download reads the files and leaves the zip alone. Each part is
 * checked against the size limit before anything is read: a file's own size, or a zip member's
 * declared size (the zip itself may be larger). A single picked file of another name is read as
 * an export, as it always was; otherwise finding no conversations file is "not an export".
 */
export async function findExportParts(files: readonly File[]): Promise<ExportPart[]> {
  const plain = files.filter((file) => !isZip(file) && CONVERSATIONS_FILE.test(file.name));
  let parts = conversationsOf(plain.map(filePart));
  if (parts.length === 0) {
    const members: NamedPart[] = [];
    for (const archive of files.filter(isZip)) members.push(...(await zipParts(archive)));
    parts = conversationsOf(members);
  }
  if (parts.length === 0 && files.length === 1 && !isZip(files[0])) parts = [filePart(files[0])];
  if (parts.length === 0) throw new Error(exportTexts.notAnExport);
  if (parts.some((part) => part.size > EXPORT_SIZE_LIMIT)) throw new Error(exportTexts.tooLarge);
  return parts;
}
