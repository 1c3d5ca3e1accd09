// The vault keeps fields it never examined exactly as they were stored, so the page reads them
// defensively: a field of the wrong type shows as empty (or as no records), never as a crash.
export function storedText(value: unknown): string {
  return typeof value === "string" ? value : "";
}

export function storedCount(value: unknown): number {
  return typeof value === "number" && Number.isFinite(value) ? value : 0;
}
