import { useId, useState } from "react";
import type { PersonRecord } from "../../core/snapshot";
import { usePageFields } from "../../store/pageContext";
import { PersonFields } from "./PersonFields";
import { cleanName } from "../../core/personName";
import { DEFAULT_ROLE, personNamed } from "./personEdits";

interface PersonAnswerProps {
  initialName: string;
  onAdd(name: string, role: string): void;
  // "Same as": the evidence joins a person of the same name the user already has.
  onSame?(person: PersonRecord): void;
  children?: React.ReactNode;
}

// The name and relationship form with its buttons, for a suggestion and for "Add someone"
// alike. A name empty after trimming adds no one: the button says why to assistive
// technology rather than vanishing. A name the user already has asks whether it is the same
// person, and adds another only when told so.
export function PersonAnswer({ initialName, onAdd, onSame, children }: PersonAnswerProps) {
  const { vault } = usePageFields("vault");
  const [name, setName] = useState(initialName);
  const [role, setRole] = useState(DEFAULT_ROLE);
  const hintId = useId();
  const cleaned = cleanName(name);
  const namesake = cleaned === "" ? null : personNamed(vault.people, cleaned);
  const add = () => {
    if (cleaned !== "") onAdd(cleaned, role);
  };
  return (
    <div className="person-answer">
      <PersonFields name={name} role={role} onName={setName} onRole={setRole} />
      {cleaned === "" && (
        <p id={hintId} className="field-hint">
          Type a name to add this person.
        </p>
      )}
      {namesake && (
        <p id={hintId} className="field-hint">
          You already have someone named {namesake.displayName}.
        </p>
      )}
      <div className="answer-actions">
        {namesake && onSame && (
          <button type="button" className="primary-card-action" onClick={() => onSame(namesake)}>
            Same as {namesake.displayName}
          </button>
        )}
        <button
          type="button"
          className={namesake ? "secondary-card-action" : "primary-card-action"}
          aria-disabled={cleaned === "" ? "true" : undefined}
          aria-describedby={cleaned === "" ? hintId : undefined}
          onClick={add}
        >
          {namesake ? "Add as a different person" : "Add to my people"}
        </button>
        {children}
      </div>
    </div>
  );
}
