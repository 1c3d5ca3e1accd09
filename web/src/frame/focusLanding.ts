import type { PageState } from "../store/kernel";

// Where keyboard focus goes when the control that held it is taken away by a change of the page:
// the screen's heading, the card whose import just began or ended, or the card of a source that
// was just connected or forgotten.
export type FocusLanding = { to: "heading" } | { to: "importCard" } | { to: "sourceCard"; kind: string };

// The members of the page state whose change can take a focused control away.
export interface FocusFacts extends Pick<PageState, "view" | "notice" | "sampleView" | "importProgress"> {
  sources: readonly { kind: string }[];
}

// A card's own change wins over the heading: the end of an import also hides the sample view
// and raises a notice, and the person is still working with that card.
export function focusLandingAfter(before: FocusFacts, after: FocusFacts): FocusLanding | null {
  if ((before.importProgress === null) !== (after.importProgress === null)) return { to: "importCard" };
  const kindsBefore = before.sources.map((source) => source.kind);
  const kindsAfter = after.sources.map((source) => source.kind);
  const changedKind =
    kindsBefore.find((kind) => !kindsAfter.includes(kind)) ?? kindsAfter.find((kind) => !kindsBefore.includes(kind));
  if (changedKind !== undefined) return { to: "sourceCard", kind: changedKind };
  const noticeDismissed = before.notice !== null && after.notice === null;
  const sampleHidden = before.sampleView && !after.sampleView;
  if (before.view !== after.view || noticeDismissed || sampleHidden) return { to: "heading" };
  return null;
}
