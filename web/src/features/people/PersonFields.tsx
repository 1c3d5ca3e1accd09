import { useId } from "react";
import { roleChoices } from "../../core/snapshot";
import { NAME_UNITS } from "../../core/personName";

interface PersonFieldsProps {
  name: string;
  role: string;
  onName(name: string): void;
  onRole(role: string): void;
}

// The two answers the user gives about a person: the name, in any script, and who they are.
// The app preselects "Needs your review" and never guesses a romantic role.
export function PersonFields({ name, role, onName, onRole }: PersonFieldsProps) {
  const nameId = useId();
  const roleId = useId();
  return (
    <div className="person-fields">
      <label htmlFor={nameId}>Name</label>
      <input id={nameId} type="text" value={name} maxLength={NAME_UNITS} autoComplete="off" onChange={(event) => onName(event.currentTarget.value)} />
      <label htmlFor={roleId}>Relationship</label>
      <select id={roleId} value={role} onChange={(event) => onRole(event.currentTarget.value)}>
        {roleChoices.map((choice) => (
          <option key={choice.role} value={choice.role}>
            {choice.label}
          </option>
        ))}
      </select>
    </div>
  );
}
