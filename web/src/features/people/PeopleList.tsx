import { ChevronRight, Search, WandSparkles } from "lucide-react";
import { initials } from "./people";
import { personReferences, roleLabel, type PersonRecord } from "../../core/snapshot";

interface PeopleListProps {
  people: readonly PersonRecord[];
  synthetic: boolean;
  selectedId: string;
  query: string;
  onQuery(query: string): void;
  onSelect(id: string): void;
}

export function PeopleList({ people, synthetic, selectedId, query, onQuery, onSelect }: PeopleListProps) {
  return (
    <section className="people-list card-surface" aria-label="People">
      <label className="people-search">
        <Search size={14} aria-hidden="true" />
        <input
          type="search"
          aria-label="Search people"
          placeholder="Search your people"
          value={query}
          onChange={(event) => onQuery(event.currentTarget.value)}
        />
      </label>
      {synthetic && (
        <p className="sample-note">
          <WandSparkles size={13} aria-hidden="true" />
          Synthetic people, just for the tour
        </p>
      )}
      {people.length === 0 && <p className="no-match">No one here matches that name.</p>}
      {people.map((person) => (
        <button
          key={person.id}
          type="button"
          className={person.id === selectedId ? "person-row active" : "person-row"}
          aria-current={person.id === selectedId ? "true" : undefined}
          onClick={() => onSelect(person.id)}
        >
          <span className="avatar" aria-hidden="true">
            {initials(person.displayName)}
          </span>
          <span className="person-text">
            <strong>{person.displayName}</strong>
            <small>
              {roleLabel(person.role)} · {personReferences(person).length} sources
            </small>
          </span>
          <ChevronRight size={14} aria-hidden="true" />
        </button>
      ))}
    </section>
  );
}
