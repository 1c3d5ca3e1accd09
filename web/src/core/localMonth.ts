function pad(value: number, width: number): string {
  const digits = String(Math.abs(value)).padStart(width, "0");
  return value < 0 ? `-${digits}` : digits;
}

// Year and month in the PC's own time zone: a photo taken, or a message sent, late on the last
// evening of a month belongs to that month where the user lives.
export function monthKey(instant: Date): string {
  return `${pad(instant.getFullYear(), 4)}-${pad(instant.getMonth() + 1, 2)}`;
}
