import { describe, expect, it } from "vitest";
import type { PersonRecord } from "../../core/snapshot";
import { contextDigest, DIGEST_BYTES, DIGEST_UNITS } from "./chat";
import { peopleDigest, peopleDigestHead } from "./peopleDigest";
import { doc } from "../../testing/records";

const NOW = new Date("2026-12-17T12:00:00Z");

const confirmed = (displayName: string, months: Record<string, number>, extra: Partial<PersonRecord> = {}): PersonRecord => ({
  id: displayName,
  displayName,
  role: "friend",
  confidence: 1,
  userConfirmed: true,
  references: [{ sourceKind: "discord", sourceId: "local-discord", label: "Direct message", evidenceCount: 233, months, counts: "sent" }],
  workingRead: "",
  ...extra,
});

describe("the people block of the digest", () => {
  it("gives each confirmed person's counts with the comparison already made", () => {
    const [head, line] = peopleDigest([confirmed("Maya", { "2026-10": 50, "2026-11": 50, "2026-12": 50, "2026-07": 83 })], "", NOW);
    expect(head).toBe(peopleDigestHead);
    expect(line).toBe("- Maya (Friend): Discord, messages you sent: 233 (last 3 months 150, the 3 before 83: up)");
  });

  it("puts the people a message names first, then the most recent, eight at most, and never an unconfirmed one", () => {
    const people = [
      ...Array.from({ length: 9 }, (_, i) => confirmed(`P${i}`, { [`2026-${String(i + 1).padStart(2, "0")}`]: 1 })),
      confirmed("Théo", { "2019-01": 1 }),
      confirmed("Suggested", { "2026-12": 9 }, { userConfirmed: false }),
    ];
    const names = peopleDigest(people, "How is théo doing?", NOW).slice(1).map((line) => /^- (\S+)/.exec(line)?.[1]);
    expect(names).toEqual(["Théo", "P8", "P7", "P6", "P5", "P4", "P3", "P2"]);
  });

  it("opens the digest, which stays within its bounds", () => {
    const people = Array.from({ length: 8 }, (_, i) => confirmed(`${"名".repeat(70)}${i}`, { "2026-12": 1 }));
    const documents = Array.from({ length: 12 }, (_, i) => doc(`d${i}`, "local-chatgpt", { preview: "字".repeat(1000) }));
    const digest = contextDigest(documents, "", people, NOW);
    expect(digest.startsWith(peopleDigestHead)).toBe(true);
    expect(digest.length).toBeLessThanOrEqual(DIGEST_UNITS);
    expect(new TextEncoder().encode(digest).length).toBeLessThanOrEqual(DIGEST_BYTES);
    expect(contextDigest(documents, "", [], NOW).startsWith("Title d0")).toBe(true);
  });
});
