import { CircleUserRound, ShieldCheck, Sparkles } from "lucide-react";
import { confidenceText, evidenceTotal, initials } from "./people";
import { personReferences, roleLabel, sourceKindLabel, type PersonRecord } from "../../core/snapshot";
import { groupedNumber } from "../../ui/format";

export function PersonDetail({ person, synthetic }: { person: PersonRecord; synthetic: boolean }) {
  const references = personReferences(person);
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
      </div>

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
