import fc from "fast-check";
import { zipSync, type Zippable } from "fflate";
import { describe, expect, it } from "vitest";
import { listZipMembers, readZipMember, ZipError } from "./zipArchive";

// What a caller does before reading a member: refuse one declared larger than it will hold.
const READ_LIMIT = 1 << 20;

const member = fc.record({
  path: fc.string({ unit: "binary", minLength: 1, maxLength: 12 }),
  bytes: fc.oneof(fc.uint8Array({ maxLength: 200 }), fc.string({ maxLength: 400 }).map((text) => new TextEncoder().encode(text))),
  level: fc.constantFrom(0 as const, 6 as const),
});

// fflate writes one entry per distinct path, stored or deflated as asked.
// The entries are kept without a prototype: a path may be "__proto__".
const archive = fc.array(member, { maxLength: 4 }).map((members) => {
  const entries: Zippable = Object.create(null);
  for (const { path, bytes, level } of members) entries[path] = [bytes, { level }];
  return zipSync(entries);
});

const blobOf = (bytes: Uint8Array) => new Blob([bytes as Uint8Array<ArrayBuffer>]);

// A listing is members or a ZipError; each member a caller would read is its exact declared
// size or a ZipError. Nothing else is thrown, and nothing is ever larger than declared.
async function readEveryMember(bytes: Uint8Array): Promise<void> {
  const blob = blobOf(bytes);
  let members;
  try {
    members = await listZipMembers(blob);
  } catch (failure) {
    expect(failure).toBeInstanceOf(ZipError);
    return;
  }
  for (const one of members.filter((m) => m.size <= READ_LIMIT)) {
    try {
      expect((await readZipMember(blob, one, () => {})).length).toBe(one.size);
    } catch (failure) {
      expect(failure).toBeInstanceOf(ZipError);
    }
  }
}

// An end record with any fields, so arbitrary bytes get past the search for one.
const endRecord = fc.uint8Array({ minLength: 18, maxLength: 18 }).map((fields) => {
  const end = new Uint8Array(22);
  end.set([0x50, 0x4b, 0x05, 0x06]);
  end.set(fields, 4);
  end[20] = 0;
  end[21] = 0;
  return end;
});

const damage = fc.record({
  edits: fc.array(fc.record({ at: fc.nat(), value: fc.integer({ min: 0, max: 255 }) }), { minLength: 1, maxLength: 6 }),
  cut: fc.option(fc.nat()),
});

describe("zip archives, for any bytes", () => {
  it("give back every member as it was written", async () => {
    await fc.assert(
      fc.asyncProperty(fc.array(member, { maxLength: 4 }), async (members) => {
        const entries: Zippable = Object.create(null);
        const contents: Record<string, Uint8Array> = Object.create(null);
        for (const { path, bytes, level } of members) {
          entries[path] = [bytes, { level }];
          contents[path] = bytes;
        }
        // In the order the archive holds them, where a backslash path may meet its slashed twin.
        const written = new Map<string, number[]>();
        for (const [path, bytes] of Object.entries(contents)) written.set(path.replaceAll("\\", "/"), [...bytes]);
        const blob = blobOf(zipSync(entries));
        const read = new Map<string, number[]>();
        for (const one of await listZipMembers(blob)) read.set(one.path, [...(await readZipMember(blob, one, () => {}))]);
        expect(read).toEqual(written);
      }),
      { numRuns: 60 },
    );
  });

  it("list and read a damaged archive or refuse it with a ZipError", async () => {
    await fc.assert(
      fc.asyncProperty(archive, damage, async (bytes, { edits, cut }) => {
        const damaged = bytes.slice(0, cut === null ? bytes.length : cut % (bytes.length + 1));
        for (const { at, value } of edits) if (damaged.length > 0) damaged[at % damaged.length] = value;
        await readEveryMember(damaged);
      }),
      { numRuns: 150 },
    );
  });

  it("refuse arbitrary bytes before an end record with a ZipError, or list them", async () => {
    await fc.assert(
      fc.asyncProperty(fc.uint8Array({ maxLength: 300 }), fc.option(endRecord), async (head, end) => {
        await readEveryMember(end ? new Uint8Array([...head, ...end]) : head);
      }),
      { numRuns: 100 },
    );
  });
});
