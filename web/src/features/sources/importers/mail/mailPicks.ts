// Sorts what the user picked for the mail card into mailboxes, calendars and address books,
// looking only at each file's first bytes. A zip (a calendar export, a folder zipped up) is
// opened and its members sorted the same way.

import { listZipMembers, readZipMember, ZipError } from "../zipArchive";
import { calendarOrContactsKindOf } from "./calendarOrContactsKind";
import { mailTexts } from "./mailTexts";
import type { PickedFile } from "./mailTypes";
import { mailKindOf } from "./sentMail";

export interface SortedPicks {
  mail: PickedFile[];
  calendars: PickedFile[];
  contacts: PickedFile[];
}

const HEAD_BYTES = 64 * 1024;
// A member is inflated whole into memory; a mailbox bigger than this is chosen unzipped, where
// it is read a slice at a time.
export const ZIP_MEMBER_LIMIT = 256 * 1024 * 1024;
const ZIP_MAGIC = [0x50, 0x4b, 0x03, 0x04];

const headText = new TextDecoder("utf-8");

async function headOf(file: Blob): Promise<Uint8Array> {
  return new Uint8Array(await file.slice(0, HEAD_BYTES).arrayBuffer());
}

function isZip(head: Uint8Array): boolean {
  return ZIP_MAGIC.every((byte, at) => head[at] === byte);
}

type Sorted = keyof SortedPicks;

function kindOf(head: Uint8Array, path: string): Sorted | null {
  if (mailKindOf(head, path) !== null) return "mail";
  const kind = calendarOrContactsKindOf(headText.decode(head.subarray(0, 4096)));
  return kind === "calendar" ? "calendars" : kind === "contacts" ? "contacts" : null;
}

async function zipMembers(zip: File, into: SortedPicks): Promise<number> {
  let found = 0;
  let members;
  try {
    members = await listZipMembers(zip);
  } catch (failure) {
    if (failure instanceof ZipError) throw new Error(mailTexts.notReadable(zip.name));
    throw failure;
  }
  for (const member of members) {
    if (member.path.endsWith("/") || member.size === 0) continue;
    let bytes: Uint8Array;
    try {
      if (member.size > ZIP_MEMBER_LIMIT) {
        // A mailbox says so, as Takeout names it; any other member that large is not read.
        if (/\.mbox$/i.test(member.path)) throw new Error(mailTexts.tooLargeInZip(member.path.split("/").pop() ?? member.path));
        continue;
      }
      bytes = await readZipMember(zip, member, () => {});
    } catch (failure) {
      if (failure instanceof ZipError) continue;
      throw failure;
    }
    const kind = kindOf(bytes.subarray(0, HEAD_BYTES), member.path);
    if (kind === null) continue;
    into[kind].push({ file: new Blob([bytes as BlobPart]), path: `${zip.name}/${member.path}` });
    found++;
  }
  return found;
}

// A file that is none of these fails the whole choice, naming it.
export async function sortPicks(files: readonly File[]): Promise<SortedPicks> {
  const sorted: SortedPicks = { mail: [], calendars: [], contacts: [] };
  for (const file of files) {
    const path = file.webkitRelativePath || file.name;
    const head = await headOf(file);
    if (isZip(head)) {
      if ((await zipMembers(file, sorted)) === 0) throw new Error(mailTexts.notReadable(file.name));
      continue;
    }
    const kind = kindOf(head, path);
    if (kind !== null) sorted[kind].push({ file, path });
    else throw new Error(mailTexts.notReadable(file.name));
  }
  return sorted;
}
