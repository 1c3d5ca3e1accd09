// Which person the Connections screen shows in full, and what the user does to their people.
// Every change goes to the vault through the kernel's one road, in its turn.

import type { Kernel } from "../../store/kernel";
import type { VaultSnapshot } from "../../core/snapshot";
import {
  PeopleLimit,
  addPerson,
  changeRole,
  confirmSuggestion,
  dismissSuggestion,
  joinSuggestion,
  personTexts,
  removePerson,
  renamePerson,
} from "./personEdits";
import { typedNameEvidence } from "./typedNameEvidence";

export interface PeopleState {
  selectedPersonId: string | null;
  personAwaitingRemoval: string | null;
}

export interface PeopleActions {
  selectPerson(id: string): void;
  confirmSuggestion(suggestionId: string, name: string, role: string): Promise<void>;
  joinSuggestion(suggestionId: string, personId: string, name: string): Promise<void>;
  dismissSuggestion(suggestionId: string): Promise<void>;
  addSomeone(name: string, role: string): Promise<void>;
  renamePerson(personId: string, name: string): Promise<void>;
  changeRole(personId: string, role: string): Promise<void>;
  askToRemovePerson(personId: string): void;
  cancelRemovePerson(): void;
  confirmRemovePerson(): Promise<void>;
}

declare module "../../store/kernel" {
  interface PageState extends PeopleState {}
  interface PageActions extends PeopleActions {}
}

export function peopleStart(): PeopleState {
  return { selectedPersonId: null, personAwaitingRemoval: null };
}

export function createPeopleActions(kernel: Kernel): PeopleActions {
  const { update, getState, now, showNotice } = kernel;

  // The people bound is met with its sentence and nothing saved.
  async function change(compute: (current: VaultSnapshot) => VaultSnapshot, successText: string): Promise<void> {
    if (kernel.refusedWhileLocked()) return;
    try {
      await kernel.commitChange(kernel.forgets(), compute, successText);
    } catch (failure) {
      if (!(failure instanceof PeopleLimit)) throw failure;
      showNotice("error", failure.message);
    }
  }

  // A new person is shown at once; the id is known only once the change has been computed.
  async function addAndSelect(compute: (current: VaultSnapshot) => { snapshot: VaultSnapshot; id: string | null }, successText: string) {
    let id: string | null = null;
    await change((current) => {
      const added = compute(current);
      id = added.id;
      return added.snapshot;
    }, successText);
    if (id !== null && getState().vault.people.some((person) => person.id === id)) update({ selectedPersonId: id });
  }

  return {
    selectPerson: (id) => update({ selectedPersonId: id }),
    confirmSuggestion: (suggestionId, name, role) =>
      addAndSelect((current) => confirmSuggestion(current, suggestionId, name, role, now()), personTexts.added(name)),
    joinSuggestion: (suggestionId, personId, name) =>
      change((current) => joinSuggestion(current, suggestionId, personId, now()), personTexts.joined(name)),
    dismissSuggestion: (suggestionId) => change((current) => dismissSuggestion(current, suggestionId, now()), personTexts.dismissed),
    async addSomeone(name, role) {
      const evidence = await typedNameEvidence(kernel.storedSnapshot(), name);
      await addAndSelect(
        (current) => addPerson({ ...current, peopleKey: current.peopleKey ?? evidence.peopleKey }, name, role, evidence.references, now()),
        personTexts.added(name),
      );
    },
    renamePerson: (personId, name) => change((current) => renamePerson(current, personId, name, now()), personTexts.renamed(name)),
    changeRole: (personId, role) => change((current) => changeRole(current, personId, role, now()), personTexts.roleChanged),
    askToRemovePerson: (personId) => update({ personAwaitingRemoval: personId }),
    cancelRemovePerson: () => update({ personAwaitingRemoval: null }),
    async confirmRemovePerson() {
      const personId = getState().personAwaitingRemoval;
      if (personId === null) return;
      const name = getState().vault.people.find((person) => person.id === personId)?.displayName ?? "";
      await change((current) => removePerson(current, personId, now()), personTexts.removed(name));
      update({ personAwaitingRemoval: null });
    },
  };
}
