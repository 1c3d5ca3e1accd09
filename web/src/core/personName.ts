// A person's name as the app keeps it, typed by the user or given by their own data: whole
// characters, trimmed, at most 80 units. Empty means no name.

import { cutWhole } from "./textBounds";

export const NAME_UNITS = 80;

export function cleanName(typed: string): string {
  return cutWhole(typed.normalize("NFC").trim(), NAME_UNITS).trim();
}
