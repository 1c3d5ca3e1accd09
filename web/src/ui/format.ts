// Numbers are written with the user's own digit grouping (1,234 in English, 1 234 in French).
const grouping = new Intl.NumberFormat();

export function groupedNumber(value: number): string {
  return grouping.format(value);
}
