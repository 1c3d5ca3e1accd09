// Which person the Connections screen shows in full.

import type { Kernel } from "../../store/kernel";

export interface PeopleState {
  selectedPersonId: string | null;
}

export interface PeopleActions {
  selectPerson(id: string): void;
}

declare module "../../store/kernel" {
  interface PageState extends PeopleState {}
  interface PageActions extends PeopleActions {}
}

export function peopleStart(): PeopleState {
  return { selectedPersonId: null };
}

export function createPeopleActions(kernel: Kernel): PeopleActions {
  return { selectPerson: (id) => kernel.update({ selectedPersonId: id }) };
}
