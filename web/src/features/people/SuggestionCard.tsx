import { UserRoundSearch } from "lucide-react";
import { useMemo } from "react";
import type { LocalDocument, Suggestion } from "../../core/snapshot";
import { spanText } from "../../core/workingRead";
import { usePageActions } from "../../store/pageContext";
import { evidenceWords } from "../../core/evidenceKinds";
import { RhythmChart } from "../../ui/RhythmChart";
import { mentionExcerpts } from "./mentionExcerpts";
import { evidenceMonths } from "./people";
import { PersonAnswer } from "./PersonAnswer";

// The evidence in plain words and numbers: "Direct message · 1,204 messages you sent ·
// Mar 2021 – Jan 2025", or how many of the user's own messages mention the name.
export function evidenceLine(suggestion: Suggestion): string {
  const count = suggestion.evidenceCount;
  const counted = evidenceWords(suggestion.counts).line(count);
  const span = spanText(suggestion.months);
  return span === "" ? counted : `${counted} · ${span}`;
}

function chartKind(group: readonly Suggestion[]): string {
  const kinds = new Set(group.filter((one) => evidenceWords(one.counts).charted).map((one) => one.counts));
  return kinds.size === 1 ? [...kinds][0] : "evidence";
}

interface SuggestionCardProps {
  // One person's suggestions, from each source that found them, the best-evidenced first.
  group: readonly Suggestion[];
  documents: readonly LocalDocument[];
  now: Date;
}

// Excerpts are found again in the kept messages each time the card is shown: the vault keeps
// none, so none can reach the companion or outlive the source.
export function SuggestionCard({ group, documents, now }: SuggestionCardProps) {
  const actions = usePageActions();
  const suggestion = group[0];
  const mentioned = group.find((one) => one.counts === "mentions");
  const excerpts = useMemo(
    () => (mentioned?.name == null ? [] : mentionExcerpts(mentioned.name, documents, mentioned.sourceId)),
    [mentioned, documents],
  );
  const headingId = `${suggestion.id}-heading`;
  return (
    <article className="suggestion-card card-surface" aria-labelledby={headingId}>
      <header className="suggestion-head">
        <UserRoundSearch size={17} aria-hidden="true" />
        <div>
          <h3 id={headingId}>{suggestion.name ?? "Someone you write to"}</h3>
          {group.map((one) => (
            <p key={one.id}>{evidenceLine(one)}</p>
          ))}
          {suggestion.cue && <p className="suggestion-cue">You wrote “my {suggestion.cue}”.</p>}
        </div>
        <RhythmChart kind={chartKind(group)} months={evidenceMonths(group.map((one) => one.months), now)} />
      </header>
      {excerpts.length > 0 && (
        <ul className="suggestion-excerpts" aria-label="From your own words">
          {excerpts.map((excerpt) => (
            <li key={excerpt}>{excerpt}</li>
          ))}
        </ul>
      )}
      <PersonAnswer
        initialName={suggestion.name ?? ""}
        onAdd={(name, role) => void actions.confirmSuggestion(suggestion.id, name, role)}
        onSame={(person) => void actions.joinSuggestion(suggestion.id, person.id, person.displayName)}
      >
        <button type="button" className="secondary-card-action" onClick={() => void actions.dismissSuggestion(suggestion.id)}>
          Not a person
        </button>
      </PersonAnswer>
    </article>
  );
}
