// Numbers are written with the user's own digit grouping (1,234 in English, 1 234 in French).
const grouping = new Intl.NumberFormat();

export function groupedNumber(value: number): string {
  return grouping.format(value);
}

const monthFormats = {
  short: new Intl.DateTimeFormat(undefined, { month: "short", year: "numeric" }),
  long: new Intl.DateTimeFormat(undefined, { month: "long", year: "numeric" }),
};

// A calendar month in the user's own words ("Dec 2026", "December 2026"); month is 1 to 12.
// A year no Date can hold is written as its key.
export function monthName(year: number, month: number, style: keyof typeof monthFormats): string {
  const day = new Date(2000, month - 1, 1);
  day.setFullYear(year);
  if (Number.isNaN(day.getTime())) return `${year}-${String(month).padStart(2, "0")}`;
  return monthFormats[style].format(day);
}
