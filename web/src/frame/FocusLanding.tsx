import { useLayoutEffect, useRef } from "react";
import { focusLandingAfter, type FocusFacts, type FocusLanding as Landing } from "./focusLanding";
import type { PageState } from "../store/kernel";
import { usePageSelector } from "../store/pageContext";

export const screenHeadingId = "screen-heading";

const selectFacts = (state: PageState) => ({
  view: state.view,
  notice: state.notice,
  sampleView: state.sampleView,
  importProgress: state.importProgress,
  sources: state.vault.sources,
  dialogOpen: state.sourceAwaitingForget !== null || state.forgetAllOpen,
});

// The first control of a card's actions: its new button, or the progress bar of a running import.
function cardControl(card: Element | null): HTMLElement | null {
  return card?.querySelector<HTMLElement>(".source-actions :is(button, progress)") ?? null;
}

function landingElement(landing: Landing): HTMLElement | null {
  if (landing.to === "heading") return document.getElementById(screenHeadingId);
  if (landing.to === "importCard") return cardControl(document.querySelector("article[data-source-action='export']"));
  const cards = Array.from(document.querySelectorAll("article[data-source-kind]"));
  return cardControl(cards.find((card) => card.getAttribute("data-source-kind") === landing.kind) ?? null);
}

function focusLost(): boolean {
  return document.activeElement === null || document.activeElement === document.body;
}

// When a change takes away the control that held focus (a dismissed notice, a card whose button
// gives way to a progress bar), the browser drops focus to the body and a keyboard user starts
// again from the top. This puts it where the person was working instead. A landing waits while a
// dialog is open: the dialog gives focus back only once it closes.
export function FocusLanding() {
  const facts = usePageSelector(selectFacts);
  const before = useRef<FocusFacts>(facts);
  const pending = useRef<Landing | null>(null);

  // Before the page is painted, so focus is never seen on the body.
  useLayoutEffect(() => {
    pending.current = focusLandingAfter(before.current, facts) ?? pending.current;
    before.current = facts;
    if (facts.dialogOpen || pending.current === null) return;
    const target = focusLost() ? landingElement(pending.current) : null;
    pending.current = null;
    target?.focus();
  }, [facts]);

  return null;
}
