// The people an import found, made fit to keep before they leave the import worker: each under
// a keyed pseudonym of what recognises it again (a conversation's id, a name), so that no
// channel id ever reaches the page, let alone the vault.

import { conversationKeyText, nameKeyText, pseudonymizer } from "../../../core/pseudonym";
import type { Finding, ImportResult } from "../../../core/snapshot";
import { evidenceKindOf } from "../../../core/peopleFinder/foundPeople";

export async function keyFindings(result: ImportResult, peopleKey: string | undefined): Promise<ImportResult> {
  const { found, ...rest } = result;
  if (!found || found.length === 0 || peopleKey === undefined) return rest;
  const pseudonym = await pseudonymizer(peopleKey);
  const findings: Finding[] = [];
  for (const person of found) {
    const recognisedBy =
      person.conversation !== undefined
        ? conversationKeyText(person.source, person.conversation)
        : person.name !== null
          ? nameKeyText(person.name)
          : null;
    if (recognisedBy === null) continue;
    findings.push({
      sourceKind: person.source,
      key: await pseudonym(recognisedBy),
      counts: evidenceKindOf(person.source),
      name: person.name,
      cue: person.cue,
      evidenceCount: person.messages,
      months: person.months,
    });
  }
  return { ...rest, findings, peopleKey };
}
