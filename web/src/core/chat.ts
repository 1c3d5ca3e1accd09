// The companion's own words and the digest of local documents that goes with each message.

import type { LocalDocument } from "./snapshot";

export const DIGEST_DOCUMENTS = 12;
export const DIGEST_UNITS = 10000;

export const greeting =
  "Hi, love. This is your Windows sanctuary. I’ll use only sources you invite, and every local-model reply stays on this PC.";

export const suggestedPrompts: readonly string[] = [
  "Who have I been making more time for?",
  "What patterns show up across my closest people?",
  "Help me plan a thoughtful check-in.",
];

export const texts = {
  noModelReply:
    "The room is ready, but no approved local model is available yet. Your imported context remains encrypted and unused by any remote model.",
} as const;

export function contextDigest(documents: readonly LocalDocument[]): string {
  return documents
    .slice(0, DIGEST_DOCUMENTS)
    .map((doc) => `${doc.title}: ${doc.preview}`)
    .join("\n")
    .slice(0, DIGEST_UNITS);
}
