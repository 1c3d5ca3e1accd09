// The people the user wrote to: the named mailboxes of To and Cc in their sent mail, one per
// address. Never Bcc (sent copies keep it, and it was meant to stay unseen), never a group's
// name, a role, no-reply or list address, or one of the user's own; never a mailbox without a
// name, or whose name is only an address again.

import type { Correspondent } from "./mailTypes";
import { mailboxesOf } from "./addressList";
import { decodeEncodedWords } from "./charsets";
import { isRoleAddress } from "./roleAddress";
import { shownName } from "./shownName";

// Beyond the machines (roleAddress.ts), mail goes to desks and lists: nobody in particular
// answers at info@ or support@, and a list's address stands for all its members.
const DESK =
  /^(?:info|support|help|helpdesk|contact|sales|billing|service|office|admin|team|hello|feedback|press|jobs|careers|webmaster|hostmaster|abuse|newsletters?|news|alerts?|updates)(?:$|[-+_.])/i;
const LIST_LOCAL = /(?:^|[-_.])(?:lists?|announce|devel|users)$/i;
const LIST_DOMAIN = /^(?:lists?\.|googlegroups\.com$|groups\.io$|yahoogroups\.)/i;

// An address no one in particular answers at: a machine, a desk, a mailing list.
export function isImpersonal(address: string): boolean {
  const at = address.lastIndexOf("@");
  if (at <= 0 || isRoleAddress(address)) return true;
  const local = address.slice(0, at);
  return DESK.test(local) || LIST_LOCAL.test(local) || LIST_DOMAIN.test(address.slice(at + 1));
}

// People keep their names: an encoded one is decoded once.
const NAMES_REMEMBERED = 4096;
const encodedNames = new Map<string, string | null>();

function nameOf(raw: string): string | null {
  const decoded = decodeEncodedWords(raw);
  return decoded === null ? null : shownName(decoded.replace(/^["'\s]+|["'\s]+$/g, ""));
}

// A display name as written in a header, as it may be shown, or null where it is no name.
function mailName(raw: string): string | null {
  if (!raw.includes("=?")) return nameOf(raw);
  let name = encodedNames.get(raw);
  if (name === undefined) {
    if (encodedNames.size >= NAMES_REMEMBERED) encodedNames.clear();
    encodedNames.set(raw, (name = nameOf(raw)));
  }
  return name;
}

// Most people are always given the same name: other names get a Map only once one appears.
interface Tallied {
  index: number;
  name: string;
  named: number;
  otherNames: Map<string, number> | null;
  count: number;
  lastMessage: number;
}

export interface RecipientTally {
  // The To and Cc values of one sent message, and the local month it was sent in.
  add(values: readonly string[], month: string | null): void;
  result(ownAddresses: ReadonlySet<string>): Correspondent[];
}

interface Named {
  address: string;
  name: string;
}

// The people of one To or Cc value.
function namedIn(value: string): Named[] {
  const named: Named[] = [];
  for (const mailbox of mailboxesOf(value)) {
    const address = mailbox.address.toLowerCase();
    const name = isImpersonal(address) ? null : mailName(mailbox.name);
    if (name !== null) named.push({ address, name });
  }
  return named;
}

function mostGiven({ name, named, otherNames }: Tallied): string {
  let best = [name, named] as const;
  for (const entry of otherNames ?? []) if (entry[1] > best[1]) best = entry;
  return best[0];
}

// The same To line comes back with every message to the same people.
const VALUES_REMEMBERED = 2048;

// A person's months are counted in one table for everyone, keyed by small numbers: a table or an
// object of month keys per person costs the engine a shape for every combination of months, and
// tens of thousands of small tables that outlive the messages they counted.
const MONTH_SLOTS = 4096;

export function createRecipientTally(): RecipientTally {
  const byAddress = new Map<string, Tallied>();
  const monthIds = new Map<string, number>();
  const monthNames: string[] = [];
  const monthCounts = new Map<number, number>();
  const read = new Map<string, Named[]>();
  let messages = 0;
  return {
    add(values, month) {
      messages++;
      let monthId = month === null ? undefined : monthIds.get(month);
      if (month !== null && monthId === undefined) {
        monthId = monthNames.push(month) - 1;
        monthIds.set(month, monthId);
      }
      for (const value of values) {
        let named = read.get(value);
        if (named === undefined) {
          if (read.size >= VALUES_REMEMBERED) read.clear();
          read.set(value, (named = namedIn(value)));
        }
        for (const { address, name } of named) {
          let tallied = byAddress.get(address);
          if (tallied === undefined) {
            tallied = { index: byAddress.size, name, named: 0, otherNames: null, count: 0, lastMessage: 0 };
            byAddress.set(address, tallied);
          }
          if (name === tallied.name) tallied.named++;
          else (tallied.otherNames ??= new Map()).set(name, (tallied.otherNames.get(name) ?? 0) + 1);
          if (tallied.lastMessage === messages) continue;
          tallied.lastMessage = messages;
          tallied.count++;
          if (monthId === undefined) continue;
          const key = tallied.index * MONTH_SLOTS + monthId;
          monthCounts.set(key, (monthCounts.get(key) ?? 0) + 1);
        }
      }
    },
    result(ownAddresses) {
      const months: Record<string, number>[] = Array.from({ length: byAddress.size }, () => ({}));
      for (const [key, count] of monthCounts) months[Math.floor(key / MONTH_SLOTS)][monthNames[key % MONTH_SLOTS]] = count;
      const found: Correspondent[] = [];
      for (const [address, tallied] of byAddress) {
        if (!ownAddresses.has(address)) found.push({ address, name: mostGiven(tallied), count: tallied.count, months: months[tallied.index] });
      }
      return found.sort((a, b) => b.count - a.count || (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    },
  };
}
