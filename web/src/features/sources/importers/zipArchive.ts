// Reads members of a zip archive straight from its Blob. The end record and the central
// directory arrive in slices, and one member at a time is inflated into a buffer of its own
// declared size, so an export of several gigabytes (photos beside the conversations) is never
// held in memory. Whatever does not add up is a ZipError: the archive is damaged or not a zip.

import { Inflate } from "fflate";

export class ZipError extends Error {}

export interface ZipMember {
  // The path inside the archive, with "/" between folders.
  path: string;
  // Bytes once inflated, as the central directory declares them.
  size: number;
  compressedSize: number;
  method: number;
  encrypted: boolean;
  localHeaderOffset: number;
}

const END_SIGNATURE = 0x06054b50;
const END_LENGTH = 22;
const MAX_COMMENT = 0xffff;
const ZIP64_LOCATOR_SIGNATURE = 0x07064b50;
const ZIP64_LOCATOR_LENGTH = 20;
const ZIP64_END_SIGNATURE = 0x06064b50;
const ZIP64_END_LENGTH = 56;
const ZIP64_EXTRA_ID = 0x0001;
const ENTRY_SIGNATURE = 0x02014b50;
const ENTRY_LENGTH = 46;
const LOCAL_SIGNATURE = 0x04034b50;
const LOCAL_LENGTH = 30;
const STORED = 0;
const DEFLATED = 8;
const ENCRYPTED_FLAG = 0x0001;
const MAX16 = 0xffff;
const MAX32 = 0xffffffff;

// Slices are read a mebibyte at a time; inflate input goes in small pieces, so that one piece
// of a maliciously dense stream (deflate reaches about 1000:1) cannot balloon before the
// declared size is checked.
const READ_CHUNK = 1 << 20;
const INFLATE_PIECE = 16 << 10;

async function readBytes(blob: Blob, offset: number, length: number): Promise<Uint8Array> {
  if (offset < 0 || offset + length > blob.size) throw new ZipError("past the end of the archive");
  const bytes = new Uint8Array(await blob.slice(offset, offset + length).arrayBuffer());
  // A file that shrank after it was picked is as damaged as a short download.
  if (bytes.length !== length) throw new ZipError("short read");
  return bytes;
}

function viewOf(bytes: Uint8Array): DataView {
  return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
}

function uint64(view: DataView, at: number): number {
  const value = view.getBigUint64(at, true);
  if (value > BigInt(Number.MAX_SAFE_INTEGER)) throw new ZipError("size beyond reach");
  return Number(value);
}

interface Directory {
  offset: number;
  size: number;
  entries: number;
}

// The end record stands last, after a comment of up to 64 KiB. Its comment length must reach
// exactly to the end of the file, which tells a real record from the same four bytes inside
// compressed data.
async function findDirectory(archive: Blob): Promise<Directory> {
  const tailLength = Math.min(archive.size, END_LENGTH + MAX_COMMENT);
  const tailStart = archive.size - tailLength;
  const tail = await readBytes(archive, tailStart, tailLength);
  const view = viewOf(tail);
  for (let at = tail.length - END_LENGTH; at >= 0; at--) {
    if (view.getUint32(at, true) !== END_SIGNATURE) continue;
    if (at + END_LENGTH + view.getUint16(at + 20, true) !== tail.length) continue;
    const directory = {
      entries: view.getUint16(at + 10, true),
      size: view.getUint32(at + 12, true),
      offset: view.getUint32(at + 16, true),
    };
    const zip64 = directory.entries === MAX16 || directory.size === MAX32 || directory.offset === MAX32;
    const endAt = tailStart + at;
    return zip64 ? findZip64Directory(archive, endAt) : checked(directory, endAt);
  }
  throw new ZipError("no end record");
}

async function findZip64Directory(archive: Blob, endAt: number): Promise<Directory> {
  const locator = viewOf(await readBytes(archive, endAt - ZIP64_LOCATOR_LENGTH, ZIP64_LOCATOR_LENGTH));
  if (locator.getUint32(0, true) !== ZIP64_LOCATOR_SIGNATURE) throw new ZipError("no zip64 locator");
  const recordAt = uint64(locator, 8);
  const record = viewOf(await readBytes(archive, recordAt, ZIP64_END_LENGTH));
  if (record.getUint32(0, true) !== ZIP64_END_SIGNATURE) throw new ZipError("no zip64 end record");
  return checked({ entries: uint64(record, 32), size: uint64(record, 40), offset: uint64(record, 48) }, recordAt);
}

function checked(directory: Directory, endAt: number): Directory {
  if (directory.offset + directory.size > endAt) throw new ZipError("directory overlaps its end record");
  // Every entry takes at least its fixed header, so a count that cannot fit is a lie.
  if (directory.entries * ENTRY_LENGTH > directory.size) throw new ZipError("too many entries");
  return directory;
}

// Sizes and the local header's offset that do not fit 32 bits stand in the zip64 extra field,
// in this order, each only where the fixed field holds all ones.
function applyZip64Extra(member: ZipMember, extra: DataView): void {
  for (let at = 0; at + 4 <= extra.byteLength; ) {
    const id = extra.getUint16(at, true);
    const length = extra.getUint16(at + 2, true);
    const end = at + 4 + length;
    if (end > extra.byteLength) throw new ZipError("extra field overruns its entry");
    if (id === ZIP64_EXTRA_ID) {
      let field = at + 4;
      const next = () => {
        if (field + 8 > end) throw new ZipError("short zip64 field");
        const value = uint64(extra, field);
        field += 8;
        return value;
      };
      if (member.size === MAX32) member.size = next();
      if (member.compressedSize === MAX32) member.compressedSize = next();
      if (member.localHeaderOffset === MAX32) member.localHeaderOffset = next();
      return;
    }
    at = end;
  }
}

// Lists every member from the central directory, read through a window of one mebibyte so a
// directory of a hundred thousand photos costs neither memory nor a slice per entry.
export async function listZipMembers(archive: Blob): Promise<ZipMember[]> {
  const directory = await findDirectory(archive);
  const end = directory.offset + directory.size;
  const names = new TextDecoder("utf-8");
  let bufferStart = directory.offset;
  let buffered: Uint8Array = new Uint8Array(0);
  let at = directory.offset;
  const take = async (length: number): Promise<Uint8Array> => {
    if (at + length > end) throw new ZipError("entry overruns the directory");
    if (at + length > bufferStart + buffered.length) {
      bufferStart = at;
      buffered = await readBytes(archive, at, Math.min(Math.max(READ_CHUNK, length), end - at));
    }
    return buffered.subarray(at - bufferStart, at - bufferStart + length);
  };

  const members: ZipMember[] = [];
  for (let i = 0; i < directory.entries; i++) {
    const head = viewOf(await take(ENTRY_LENGTH));
    if (head.getUint32(0, true) !== ENTRY_SIGNATURE) throw new ZipError("not a directory entry");
    const nameLength = head.getUint16(28, true);
    const extraLength = head.getUint16(30, true);
    const commentLength = head.getUint16(32, true);
    const whole = await take(ENTRY_LENGTH + nameLength + extraLength + commentLength);
    const member: ZipMember = {
      path: names.decode(whole.subarray(ENTRY_LENGTH, ENTRY_LENGTH + nameLength)).replaceAll("\\", "/"),
      size: head.getUint32(24, true),
      compressedSize: head.getUint32(20, true),
      method: head.getUint16(10, true),
      encrypted: (head.getUint16(8, true) & ENCRYPTED_FLAG) !== 0,
      localHeaderOffset: head.getUint32(42, true),
    };
    applyZip64Extra(member, viewOf(whole.subarray(ENTRY_LENGTH + nameLength, ENTRY_LENGTH + nameLength + extraLength)));
    members.push(member);
    at += whole.length;
  }
  return members;
}

// The local header repeats the name and carries an extra field of its own length; the member's
// data starts after both.
async function dataStart(archive: Blob, member: ZipMember): Promise<number> {
  const local = viewOf(await readBytes(archive, member.localHeaderOffset, LOCAL_LENGTH));
  if (local.getUint32(0, true) !== LOCAL_SIGNATURE) throw new ZipError("no local header");
  const start = member.localHeaderOffset + LOCAL_LENGTH + local.getUint16(26, true) + local.getUint16(28, true);
  if (start + member.compressedSize > archive.size) throw new ZipError("member overruns the archive");
  return start;
}

async function* compressedChunks(archive: Blob, start: number, length: number): AsyncGenerator<Uint8Array> {
  for (let offset = 0; offset < length; offset += READ_CHUNK) {
    yield await readBytes(archive, start + offset, Math.min(READ_CHUNK, length - offset));
  }
}

/**
 * Hands over one member's inflated bytes in order, reporting the bytes given so far. A member
 * that inflates to more or fewer bytes than declared, a broken deflate stream, encryption, or a
 * method other than stored or deflated is a ZipError. The caller checks the declared size
 * against its own limit before calling: nothing past it is ever handed over.
 */
export async function streamZipMember(
  archive: Blob,
  member: ZipMember,
  onChunk: (bytes: Uint8Array) => void,
  onProgress: (bytesWritten: number) => void = () => {},
): Promise<void> {
  if (member.encrypted) throw new ZipError("encrypted member");
  if (member.method !== STORED && member.method !== DEFLATED) throw new ZipError("unsupported method");
  const start = await dataStart(archive, member);
  let written = 0;
  const write = (bytes: Uint8Array) => {
    if (written + bytes.length > member.size) throw new ZipError("member larger than declared");
    written += bytes.length;
    onChunk(bytes);
  };

  if (member.method === STORED) {
    if (member.compressedSize !== member.size) throw new ZipError("stored sizes differ");
    for await (const chunk of compressedChunks(archive, start, member.compressedSize)) {
      write(chunk);
      onProgress(written);
    }
    return;
  }

  // fflate reports a broken stream with an Error of its own; to the reader it is damage. What
  // the size check or the receiver of the bytes throws from inside fflate passes through as it is.
  let passedThrough: unknown;
  const inflater = new Inflate((bytes) => {
    try {
      write(bytes);
    } catch (failure) {
      passedThrough = failure;
      throw failure;
    }
  });
  const push = (piece: Uint8Array, final: boolean) => {
    try {
      inflater.push(piece, final);
    } catch (failure) {
      throw failure === passedThrough ? failure : new ZipError("broken deflate stream");
    }
  };
  let consumed = 0;
  for await (const chunk of compressedChunks(archive, start, member.compressedSize)) {
    for (let at = 0; at < chunk.length; at += INFLATE_PIECE) {
      const piece = chunk.subarray(at, at + INFLATE_PIECE);
      consumed += piece.length;
      push(piece, consumed === member.compressedSize);
    }
    onProgress(written);
  }
  if (member.compressedSize === 0) push(new Uint8Array(0), true);
  if (written !== member.size) throw new ZipError("member smaller than declared");
}

/** One member inflated into a buffer of exactly its declared size (see streamZipMember). */
export async function readZipMember(
  archive: Blob,
  member: ZipMember,
  onProgress: (bytesWritten: number) => void,
): Promise<Uint8Array> {
  const out = new Uint8Array(member.size);
  let written = 0;
  await streamZipMember(
    archive,
    member,
    (bytes) => {
      out.set(bytes, written);
      written += bytes.length;
    },
    onProgress,
  );
  return out;
}
