import { strToU8, zipSync, type Zippable } from "fflate";
import { describe, expect, it } from "vitest";
import { listZipMembers, readZipMember, ZipError } from "./zipArchive";

const text = (bytes: Uint8Array) => new TextDecoder().decode(bytes);

// A Blob that records each slice it hands out and refuses to be read whole.
function sliceRecording(bytes: Uint8Array) {
  const file = new File([bytes as Uint8Array<ArrayBuffer>], "export.zip", { type: "application/zip" });
  const slices: Array<[number, number]> = [];
  const slice = file.slice.bind(file);
  const refuse = () => Promise.reject(new Error("the whole archive was read"));
  Object.defineProperties(file, {
    slice: { value: (start = 0, end = file.size) => (slices.push([start, end]), slice(start, end)) },
    arrayBuffer: { value: refuse },
    text: { value: refuse },
    stream: { value: refuse },
  });
  return { file, slices };
}

async function readAll(bytes: Uint8Array) {
  const archive = new Blob([bytes as Uint8Array<ArrayBuffer>]);
  const out: Record<string, string> = {};
  for (const member of await listZipMembers(archive)) {
    if (!member.path.endsWith("/")) out[member.path] = text(await readZipMember(archive, member, () => {}));
  }
  return out;
}

// Where a member's central directory entry starts, found by its name.
function directoryEntry(zip: Uint8Array, path: string): number {
  const view = new DataView(zip.buffer, zip.byteOffset, zip.byteLength);
  for (let at = zip.length - 22; at >= 0; at--) {
    if (view.getUint32(at, true) !== 0x02014b50) continue;
    const length = view.getUint16(at + 28, true);
    if (text(zip.subarray(at + 46, at + 46 + length)) === path) return at;
  }
  throw new Error(`no entry for ${path}`);
}

function patched(zip: Uint8Array, edit: (view: DataView, bytes: Uint8Array) => void): Uint8Array {
  const copy = zip.slice();
  edit(new DataView(copy.buffer), copy);
  return copy;
}

// A stored archive in zip64 form: every size and offset in the zip64 extra fields, and the end
// record pointing on to a zip64 end record, as large exports with photos are written.
function zip64Archive(entries: Record<string, string>): Uint8Array {
  const parts: Uint8Array[] = [];
  const directory: Uint8Array[] = [];
  let offset = 0;
  const record = (length: number, fill: (view: DataView) => void) => {
    const bytes = new Uint8Array(length);
    fill(new DataView(bytes.buffer));
    return bytes;
  };
  for (const [path, content] of Object.entries(entries)) {
    const name = strToU8(path);
    const data = strToU8(content);
    const local = record(30 + name.length + 20, (v) => {
      v.setUint32(0, 0x04034b50, true);
      v.setUint16(4, 45, true);
      v.setUint32(18, 0xffffffff, true);
      v.setUint32(22, 0xffffffff, true);
      v.setUint16(26, name.length, true);
      v.setUint16(28, 20, true);
      v.setUint16(30 + name.length, 1, true);
      v.setUint16(32 + name.length, 16, true);
      v.setBigUint64(34 + name.length, BigInt(data.length), true);
      v.setBigUint64(42 + name.length, BigInt(data.length), true);
    });
    local.set(name, 30);
    const entry = record(46 + name.length + 28, (v) => {
      v.setUint32(0, 0x02014b50, true);
      v.setUint16(6, 45, true);
      v.setUint32(20, 0xffffffff, true);
      v.setUint32(24, 0xffffffff, true);
      v.setUint16(28, name.length, true);
      v.setUint16(30, 28, true);
      v.setUint32(42, 0xffffffff, true);
      v.setUint16(46 + name.length, 1, true);
      v.setUint16(48 + name.length, 24, true);
      v.setBigUint64(50 + name.length, BigInt(data.length), true);
      v.setBigUint64(58 + name.length, BigInt(data.length), true);
      v.setBigUint64(66 + name.length, BigInt(offset), true);
    });
    entry.set(name, 46);
    parts.push(local, data);
    directory.push(entry);
    offset += local.length + data.length;
  }
  const directorySize = directory.reduce((sum, entry) => sum + entry.length, 0);
  const count = BigInt(directory.length);
  const end64 = record(56, (v) => {
    v.setUint32(0, 0x06064b50, true);
    v.setBigUint64(4, 44n, true);
    v.setBigUint64(24, count, true);
    v.setBigUint64(32, count, true);
    v.setBigUint64(40, BigInt(directorySize), true);
    v.setBigUint64(48, BigInt(offset), true);
  });
  const locator = record(20, (v) => {
    v.setUint32(0, 0x07064b50, true);
    v.setBigUint64(8, BigInt(offset + directorySize), true);
    v.setUint32(16, 1, true);
  });
  const end = record(22, (v) => {
    v.setUint32(0, 0x06054b50, true);
    v.setUint16(8, 0xffff, true);
    v.setUint16(10, 0xffff, true);
    v.setUint32(12, 0xffffffff, true);
    v.setUint32(16, 0xffffffff, true);
  });
  return new Uint8Array(Buffer.concat([...parts, ...directory, end64, locator, end]));
}

describe("reading a zip from slices", () => {
  it("inflates one member at a time from slices of its own, never reading the archive whole", async () => {
    const conversations = JSON.stringify([{ title: "é ".repeat(40000) }]);
    const photo = new Uint8Array(300_000).map((_, i) => (i * 7919) % 251);
    const zip = zipSync({
      "chat.html": strToU8("<html></html>"),
      "photos/file-1.jpg": [photo, { level: 0 }],
      "conversations-000.json": strToU8(conversations),
      "conversations-001.json": strToU8("[]"),
      // A comment after the end record must not hide it.
    } satisfies Zippable, { comment: "PK\u0005\u0006 not an end record" });
    const { file, slices } = sliceRecording(zip);

    const members = await listZipMembers(file);
    expect(members.map((m) => m.path)).toEqual(["chat.html", "photos/file-1.jpg", "conversations-000.json", "conversations-001.json"]);
    const [, jpg, first, second] = members;
    expect(first).toMatchObject({ method: 8, size: strToU8(conversations).length });
    const listed = slices.length;

    const seen: number[] = [];
    expect(text(await readZipMember(file, first, (bytes) => seen.push(bytes)))).toBe(conversations);
    expect(seen.at(-1)).toBe(first.size);
    const firstSlices = slices.slice(listed);
    expect(text(await readZipMember(file, second, () => {}))).toBe("[]");
    const secondSlices = slices.slice(listed + firstSlices.length);

    // Each member's reads lie within its own stretch of the archive. Past the file's last 64 KiB,
    // searched for the end record, the photo is never read.
    const within = (ranges: Array<[number, number]>, from: number, to: number) =>
      ranges.every(([start, end]) => start >= from && end <= to);
    expect(within(firstSlices, first.localHeaderOffset, second.localHeaderOffset)).toBe(true);
    expect(within(secondSlices, second.localHeaderOffset, file.size)).toBe(true);
    const [tail, ...rest] = slices;
    expect(tail).toEqual([Math.max(0, file.size - 65557), file.size]);
    expect(jpg.localHeaderOffset + jpg.compressedSize).toBeLessThan(first.localHeaderOffset);
    expect(within(rest, first.localHeaderOffset, file.size)).toBe(true);
  });

  it("reads a stored member and a zip64 archive", async () => {
    expect(await readAll(zipSync({ "a/b.json": [strToU8("[1]"), { level: 0 }] }))).toEqual({ "a/b.json": "[1]" });
    expect(await readAll(zip64Archive({ "conversations.json": "[2]", "x/y.txt": "why" }))).toEqual({
      "conversations.json": "[2]",
      "x/y.txt": "why",
    });
  });

  const good = zipSync({ "conversations.json": strToU8(JSON.stringify([{ title: "hello ".repeat(1000) }])) });
  const entry = directoryEntry(good, "conversations.json");
  const size = new DataView(good.buffer).getUint32(entry + 24, true);
  const dataAt = 30 + "conversations.json".length;

  it.each<[string, Uint8Array]>([
    ["the first half of a download", good.slice(0, good.length >> 1)],
    ["a file that is no zip at all", strToU8('[{"title":"x"}]')],
    ["an empty file", new Uint8Array(0)],
    ["bytes after the end record", new Uint8Array([...good, 0])],
    ["a directory entry that points past the end", patched(good, (v) => v.setUint32(entry + 42, good.length, true))],
    ["a broken deflate stream", patched(good, (_v, bytes) => bytes.fill(0xff, dataAt, dataAt + 4))],
    ["a member larger than declared", patched(good, (v) => v.setUint32(entry + 24, size - 1, true))],
    ["a member smaller than declared", patched(good, (v) => v.setUint32(entry + 24, size + 1, true))],
    ["an encrypted member", patched(good, (v) => v.setUint16(entry + 8, 1, true))],
    ["an unknown compression method", patched(good, (v) => v.setUint16(entry + 10, 14, true))],
  ])("%s is a ZipError", async (_name, bytes) => {
    await expect(readAll(bytes)).rejects.toBeInstanceOf(ZipError);
  });
});
