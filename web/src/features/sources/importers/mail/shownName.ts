// The name a calendar or an address book gives someone, as it may be shown: spaces tidied and
// bounded like a typed name. An address or a phone number standing where a name belongs is
// no name: it would keep what identifies the person rather than what they are called.

import { cleanName } from "../../../../core/personName";

const SPACES = /\s+/gu;
const LETTER = /\p{L}/u;

export function shownName(raw: string): string | null {
  const name = cleanName(raw.replace(SPACES, " "));
  return name === "" || name.includes("@") || !LETTER.test(name) ? null : name;
}
