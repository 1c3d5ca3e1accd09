import { ArrowRight, Users } from "lucide-react";
import { useState } from "react";
import { filterPeople, selectedPerson, shownPeople } from "./people";
import { usePageActions, usePageFields } from "../../store/pageContext";
import { PeopleList } from "./PeopleList";
import { PersonDetail } from "./PersonDetail";
import "./people.css";

export function ConnectionsScreen() {
  const { vault, sampleView, selectedPersonId } = usePageFields("vault", "sampleView", "selectedPersonId");
  const actions = usePageActions();
  const [query, setQuery] = useState("");
  const { people, synthetic } = shownPeople(vault.people, sampleView);
  const selected = selectedPerson(people, selectedPersonId);

  if (!selected) {
    return (
      <div className="empty-page">
        <Users size={28} aria-hidden="true" />
        <h2>Your people will gather here.</h2>
        <p>Invite a source first. Lioro only creates a person after a strong name link or your confirmation.</p>
        <button type="button" className="primary-card-action" onClick={() => actions.setView("sources")}>
          Open Context
          <ArrowRight size={14} aria-hidden="true" />
        </button>
      </div>
    );
  }

  return (
    <div className="people-layout">
      <PeopleList
        people={filterPeople(people, query)}
        synthetic={synthetic}
        selectedId={selected.id}
        query={query}
        onQuery={setQuery}
        onSelect={actions.selectPerson}
      />
      <PersonDetail key={selected.id} person={selected} synthetic={synthetic} />
    </div>
  );
}
