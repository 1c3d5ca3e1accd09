// Numbers are written with the user's own digit grouping (1,234 in English, 1 234 in French).
const grouping = new Intl.NumberFormat();

export function groupedNumber(value: number): string {
  return grouping.format(value);
}

// A stored receipt keeps fields the vault never examined; one of the wrong type shows as empty
// (or as no records) rather than taking the page down.
export function storedText(value: unknown): string {
  return typeof value === "string" ? value : "";
}

export function storedCount(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}
