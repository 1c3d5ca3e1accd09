import { CircleUserRound, ShieldCheck, Sparkles } from "lucide-react";
import { useId, useState } from "react";
import { confidenceText, evidenceMonths, evidenceTotal, initials } from "./people";
import { personReferences, roleLabel, sourceKindLabel, type PersonRecord, type PersonReference } from "../../core/snapshot";
import { usePageActions } from "../../store/pageContext";
import { groupedNumber } from "../../core/format";
import { RhythmChart } from "../../ui/RhythmChart";
import { PersonFields } from "./PersonFields";
import { cleanName } from "../../core/personName";

// Rename, change the relationship, remove: the user's own corrections, each saved on its own.
function PersonCorrections({ person }: { person: PersonRecord }) {
  const actions = usePageActions();
  const [name, setName] = useState(person.displayName);
  const hintId = useId();
  const cleaned = cleanName(name);
  const unchanged = cleaned === person.displayName;
  return (
    <div className="person-corrections card-surface">
      <PersonFields name={name} role={person.role} onName={setName} onRole={(role) => void actions.changeRole(person.id, role)} />
      {cleaned === "" && (
        <p id={hintId} className="field-hint">
          A person needs a name.
        </p>
      )}
      <div className="answer-actions">
        <button
          type="button"
          className="secondary-card-action"
          aria-disabled={cleaned === "" || unchanged ? "true" : undefined}
          aria-describedby={cleaned === "" ? hintId : undefined}
          onClick={() => {
            if (cleaned !== "" && !unchanged) void actions.renamePerson(person.id, cleaned);
          }}
        >
          Save name
        </button>
        <button type="button" className="secondary-card-action" onClick={() => actions.askToRemovePerson(person.id)}>
          Remove from my people
        </button>
      </div>
    </div>
  );
}

// One chart in the words of what it counts; messages sent and mentioned are shown as messages,
// and evidence of other kinds together as evidence.
function chartKindOf(references: readonly PersonReference[]): string {
  const kinds = new Set(references.filter((reference) => reference.months).map((reference) => reference.counts ?? "mentions"));
  if (kinds.size === 1) return [...kinds][0];
  return [...kinds].every((kind) => kind === "sent" || kind === "mentions") ? "mentions" : "evidence";
}

export function PersonDetail({ person, synthetic, now }: { person: PersonRecord; synthetic: boolean; now: Date }) {
  const references = personReferences(person);
  const months = evidenceMonths(
    references.map((reference) => reference.months),
    now,
  );
  const chartKind = chartKindOf(references);
  return (
    <section className="person-detail" aria-labelledby="person-name">
      <div className="person-hero card-surface">
        <span className="large-avatar" aria-hidden="true">
          {initials(person.displayName)}
        </span>
        <div>
          <span className="eyebrow">{synthetic ? "Synthetic working read" : "Your working read"}</span>
          <h2 id="person-name">{person.displayName}</h2>
          <div className="person-tags">
            <span>{roleLabel(person.role)}</span>
            <span>{confidenceText(person.confidence)}</span>
            <span>{person.userConfirmed ? "Confirmed by you" : "Not confirmed yet"}</span>
          </div>
        </div>
        {months.length > 0 && <RhythmChart kind={chartKind} months={months} />}
      </div>

      {!synthetic && <PersonCorrections key={`${person.displayName}|${person.role}`} person={person} />}

      <div className="source-matrix card-surface">
        <div className="matrix-heading">
          <div>
            <span className="eyebrow">Across your footprint</span>
            <h3>Where this person appears</h3>
          </div>
          <span>{groupedNumber(evidenceTotal(person))} bounded references</span>
        </div>
        <div className="matrix-grid">
          {references.map((reference, index) => (
            <div className="matrix-cell" key={`${reference.sourceId}-${index}`}>
              <CircleUserRound size={17} aria-hidden="true" />
              <span className="mini-source">
                <strong>{sourceKindLabel(reference.sourceKind)}</strong>
                <span title={reference.label}>{reference.label}</span>
              </span>
              <span className="evidence">{groupedNumber(reference.evidenceCount)}</span>
            </div>
          ))}
        </div>
      </div>

      <div className="working-read">
        <span className="read-label">
          <Sparkles size={13} aria-hidden="true" />
          Lioro’s tentative read
        </span>
        <blockquote>{person.workingRead}</blockquote>
        <footer>
          <ShieldCheck size={13} aria-hidden="true" />
          Evidence stays on this device · You can correct the relationship anytime
        </footer>
      </div>
    </section>
  );
}
