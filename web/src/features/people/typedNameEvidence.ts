// What the vault already holds about a name the user typed: how many of their own kept
// messages mention it, per month and per source. The ChatGPT evidence is keyed by the name, so
// a later import of the whole export refreshes it with the count over every message.

import { isPseudonymKey, nameKeyText, newPseudonymKey, pseudonymizer } from "../../core/pseudonym";
import { latestMonths } from "../../core/monthCounts";
import type { PersonReference, VaultSnapshot } from "../../core/snapshot";
import { mentionsOf } from "../../core/peopleFinder/mentions";

// Sources whose documents are the user's own words.
const OWN_WORDS = new Set(["chatgpt", "discord"]);

export async function typedNameEvidence(snapshot: VaultSnapshot, name: string): Promise<{ references: PersonReference[]; peopleKey: string }> {
  const peopleKey = isPseudonymKey(snapshot.peopleKey) ? snapshot.peopleKey : newPseudonymKey();
  const key = await (await pseudonymizer(peopleKey))(nameKeyText(name));
  const references: PersonReference[] = [];
  for (const source of snapshot.sources) {
    if (!OWN_WORDS.has(source.kind)) continue;
    const texts = snapshot.documents
      .filter((document) => document.sourceId === source.id)
      .map((document) => ({ text: document.body, time: document.updatedAt }));
    const { messages, months } = mentionsOf(name, texts);
    if (messages === 0) continue;
    references.push({
      sourceKind: source.kind,
      sourceId: source.id,
      label: "Your own words",
      evidenceCount: messages,
      months: latestMonths(months),
      counts: "mentions",
      ...(source.kind === "chatgpt" ? { key } : {}),
    });
  }
  return { references, peopleKey };
}
