import { useId } from "react";
import { groupedNumber, monthName } from "../core/format";
import type { MonthCount } from "../core/monthCounts";

// What each rhythm counts, in the card's words.
const counted: Readonly<Record<string, { caption: string; one: string; other: string; column: string }>> = {
  photos: { caption: "Pictures per month", one: "picture", other: "pictures", column: "Pictures" },
  browser_rhythm: { caption: "Visits per month", one: "visit", other: "visits", column: "Visits" },
  // A person's evidence: what the user sent them, or the user's own messages that name them.
  sent: { caption: "Messages you sent per month", one: "message you sent", other: "messages you sent", column: "Messages you sent" },
  mentions: { caption: "Your messages that mention them, per month", one: "message", other: "messages", column: "Messages" },
  mailed: { caption: "Mails you sent them per month", one: "mail you sent", other: "mails you sent", column: "Mails you sent" },
  met: { caption: "Meetings per month", one: "meeting", other: "meetings", column: "Meetings" },
  evidence: { caption: "Mails, messages and meetings per month", one: "time", other: "times", column: "Times" },
  email: { caption: "Mails you sent per month", one: "mail you sent", other: "mails you sent", column: "Mails you sent" },
  calendar: { caption: "Events per month", one: "event", other: "events", column: "Events" },
};

interface RhythmChartProps {
  kind: string;
  months: readonly MonthCount[];
}

// A small bar per month, in the card's head beside its state, where it takes no height of the
// card's own. The bars are one picture to assistive technology, named by what they add up to,
// and the same numbers follow as a table that only it reads.
export function RhythmChart({ kind, months }: RhythmChartProps) {
  const captionId = useId();
  const words = counted[kind];
  if (!words || months.length === 0) return null;
  const peak = months.reduce((best, one) => (one.count > best.count ? one : best));
  const total = months.reduce((sum, one) => sum + one.count, 0);
  const noun = (count: number) => (count === 1 ? words.one : words.other);
  const first = months[0];
  const last = months[months.length - 1];
  const span =
    months.length === 1
      ? `in ${monthName(first.year, first.month, "long")}`
      : `from ${monthName(first.year, first.month, "long")} to ${monthName(last.year, last.month, "long")}`;
  const summary =
    months.length === 1
      ? `${groupedNumber(total)} ${noun(total)} ${span}`
      : `${groupedNumber(total)} ${noun(total)} ${span}; most in ${monthName(peak.year, peak.month, "long")}: ${groupedNumber(peak.count)}`;

  return (
    <figure className="rhythm-chart" aria-labelledby={captionId}>
      <figcaption id={captionId} className="visually-hidden">
        {words.caption}
      </figcaption>
      <div className="rhythm-plot">
        <div className="rhythm-bars" role="img" aria-label={summary}>
          {months.map((one) => (
            <span
              key={`${one.year}-${one.month}`}
              className={one.count === 0 ? "rhythm-bar empty" : "rhythm-bar"}
              // A month of a single visit beside a month of thousands still shows as a bar.
              style={one.count === 0 ? undefined : { height: `${Math.max(8, (one.count / peak.count) * 100)}%` }}
            />
          ))}
        </div>
        <div className="rhythm-range" aria-hidden="true">
          <span>{monthName(first.year, first.month, "short")}</span>
          {months.length > 1 ? <span>{monthName(last.year, last.month, "short")}</span> : null}
        </div>
      </div>
      <table className="visually-hidden" aria-labelledby={captionId}>
        <thead>
          <tr>
            <th scope="col">Month</th>
            <th scope="col">{words.column}</th>
          </tr>
        </thead>
        <tbody>
          {months.map((one) => (
            <tr key={`${one.year}-${one.month}`}>
              <th scope="row">{monthName(one.year, one.month, "long")}</th>
              <td>{groupedNumber(one.count)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </figure>
  );
}
