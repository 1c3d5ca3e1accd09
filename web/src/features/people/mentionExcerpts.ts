// One or two short pieces of the user's own kept words around a name, for the screen alone.

import type { LocalDocument } from "../../core/snapshot";
import { cutWhole } from "../../core/textBounds";
import { mentionsOf } from "../../core/peopleFinder/mentions";

const EXCERPTS = 2;
const EXCERPT_UNITS = 140;

export function mentionExcerpts(name: string, documents: readonly LocalDocument[], sourceId: string): string[] {
  const excerpts: string[] = [];
  for (const document of documents) {
    if (excerpts.length === EXCERPTS) break;
    if (document.sourceId !== sourceId) continue;
    if (mentionsOf(name, [{ text: document.body, time: null }]).messages === 0) continue;
    // Start a little before the name where it can be seen, so the excerpt shows it in context.
    const at = document.body.toLocaleLowerCase().indexOf(name.toLocaleLowerCase());
    let start = Math.max(0, at - 40);
    // Never half of a surrogate pair.
    if (start > 0 && /[\udc00-\udfff]/.test(document.body[start])) start--;
    const piece = cutWhole(document.body.slice(start), EXCERPT_UNITS);
    excerpts.push(`${start > 0 ? "…" : ""}${piece}${start + piece.length < document.body.length ? "…" : ""}`);
  }
  return excerpts;
}
