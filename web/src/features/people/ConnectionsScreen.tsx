import { ArrowRight, UserPlus, Users } from "lucide-react";
import { useState } from "react";
import { filterPeople, selectedPerson, shownPeople } from "./people";
import { usePageActions, usePageFields } from "../../store/pageContext";
import { ConfirmDialog } from "../../ui/ConfirmDialog";
import { PeopleList } from "./PeopleList";
import { PersonDetail } from "./PersonDetail";
import { PersonAnswer } from "./PersonAnswer";
import { SuggestionCard } from "./SuggestionCard";
import { groupedNumber } from "../../core/format";
import { suggestionGroups } from "../../core/suggestions";
import "./people.css";

// The best-evidenced first; the rest a press away, so the user's own people stay in sight.
const SUGGESTIONS_SHOWN = 5;

function AddSomeone({ onClose }: { onClose(): void }) {
  const actions = usePageActions();
  return (
    <section className="add-someone card-surface" aria-labelledby="add-someone-heading">
      <h2 id="add-someone-heading">Add someone</h2>
      <p>Lioro counts how often your own kept words mention the name. Nothing else is looked up.</p>
      <PersonAnswer
        initialName=""
        onAdd={(name, role) => {
          onClose();
          void actions.addSomeone(name, role);
        }}
      >
        <button type="button" className="secondary-card-action" onClick={onClose}>
          Cancel
        </button>
      </PersonAnswer>
    </section>
  );
}

export function ConnectionsScreen() {
  const { vault, sampleView, selectedPersonId, personAwaitingRemoval } = usePageFields(
    "vault",
    "sampleView",
    "selectedPersonId",
    "personAwaitingRemoval",
  );
  const actions = usePageActions();
  const [query, setQuery] = useState("");
  const [adding, setAdding] = useState(false);
  const [showAll, setShowAll] = useState(false);
  const now = new Date();
  const { people, synthetic } = shownPeople(vault.people, sampleView && vault.suggestions.length === 0);
  const selected = selectedPerson(people, selectedPersonId);
  const removing = vault.people.find((person) => person.id === personAwaitingRemoval) ?? null;
  const groups = suggestionGroups(vault.suggestions);

  return (
    <div className="connections">
      {adding ? (
        <AddSomeone onClose={() => setAdding(false)} />
      ) : (
        <div className="connections-bar">
          <button type="button" className="secondary-card-action" onClick={() => setAdding(true)}>
            <UserPlus size={14} aria-hidden="true" />
            Add someone
          </button>
        </div>
      )}
      {selected ? (
        <div className="people-layout">
          <PeopleList
            people={filterPeople(people, query)}
            synthetic={synthetic}
            selectedId={selected.id}
            query={query}
            onQuery={setQuery}
            onSelect={actions.selectPerson}
          />
          <PersonDetail key={selected.id} person={selected} synthetic={synthetic} now={now} />
        </div>
      ) : (
        groups.length === 0 &&
        !adding && (
          <div className="empty-page">
            <Users size={28} aria-hidden="true" />
            <h2>Your people will gather here.</h2>
            <p>Invite a source first. Lioro only creates a person after a strong name link or your confirmation.</p>
            <button type="button" className="primary-card-action" onClick={() => actions.setView("sources")}>
              Open Context
              <ArrowRight size={14} aria-hidden="true" />
            </button>
          </div>
        )
      )}
      {groups.length > 0 && (
        <section className="suggestions" aria-labelledby="suggestions-heading">
          <div className="suggestions-head">
            <h2 id="suggestions-heading">Suggestions</h2>
            <p>Found in what you imported. Lioro keeps a person only when you add them.</p>
          </div>
          {(showAll ? groups : groups.slice(0, SUGGESTIONS_SHOWN)).map((group) => (
            <SuggestionCard key={group[0].id} group={group} documents={vault.documents} now={now} />
          ))}
          {!showAll && groups.length > SUGGESTIONS_SHOWN && (
            <button type="button" className="secondary-card-action suggestions-more" onClick={() => setShowAll(true)}>
              Show all {groupedNumber(groups.length)} suggestions
            </button>
          )}
        </section>
      )}
      {removing && (
        <ConfirmDialog
          title={`Remove ${removing.displayName} from your people?`}
          body="Lioro will forget this person, the relationship you chose and their counts. Your sources and their documents stay."
          action="Remove from my people"
          onCancel={actions.cancelRemovePerson}
          onConfirm={actions.confirmRemovePerson}
        />
      )}
    </div>
  );
}
