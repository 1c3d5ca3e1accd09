// The mailboxes of an address header (From, To, Cc) as written: each display name still raw
// (quoted strings unquoted, encoded words not yet decoded) and its address. A group's name
// ("undisclosed-recipients:;") is no mailbox; its members, if any, are.

export interface ListedMailbox {
  name: string;
  address: string;
}

// Where a run of ordinary characters ends.
const ATOM_END = /["(<,;: \t]/g;

// Most address lines are plain "Name <address>, address" lists, read with one pattern each.
const PLAIN_LIST = /^[^"():;\\]*$/;
const PLAIN_MAILBOX = /^\s*(?:([^<>]*?)\s*<([^<>]*)>|([^\s<>]+))\s*$/;

export function mailboxesOf(value: string): ListedMailbox[] {
  if (PLAIN_LIST.test(value)) {
    const plain: ListedMailbox[] = [];
    for (const piece of value.split(",")) {
      const parts = PLAIN_MAILBOX.exec(piece);
      if (parts === null) return mailboxesIn(value);
      if (parts[2] !== undefined) plain.push({ name: parts[1].replace(/\s+/g, " "), address: parts[2].trim() });
      else if (parts[3].includes("@")) plain.push({ name: "", address: parts[3] });
    }
    return plain;
  }
  return mailboxesIn(value);
}

function mailboxesIn(value: string): ListedMailbox[] {
  const found: ListedMailbox[] = [];
  let phrase: string[] = [];
  let comment = "";
  let angle: string | null = null;
  let word = "";

  const endWord = (): void => {
    if (word !== "") phrase.push(word);
    word = "";
  };
  const endMailbox = (): void => {
    endWord();
    if (angle !== null) found.push({ name: phrase.join(" "), address: angle.trim() });
    else if (phrase.length > 0) {
      // A bare address, its name (if any) in a comment: "bob@example.net (Bob Builder)".
      const address = phrase.join("");
      if (address.includes("@")) found.push({ name: comment, address });
    }
    phrase = [];
    comment = "";
    angle = null;
  };

  let at = 0;
  while (at < value.length) {
    const character = value[at];
    if (character === '"') {
      endWord();
      let text = "";
      for (at++; at < value.length && value[at] !== '"'; at++) {
        if (value[at] === "\\") at++;
        text += value[at] ?? "";
      }
      phrase.push(text);
      at++;
    } else if (character === "(") {
      endWord();
      let depth = 0;
      let text = "";
      for (; at < value.length; at++) {
        if (value[at] === "\\") {
          text += value[++at] ?? "";
          continue;
        }
        if (value[at] === "(") depth++;
        else if (value[at] === ")") depth--;
        if (depth === 0) break;
        if (depth > 1 || value[at] !== "(") text += value[at];
      }
      comment = comment === "" ? text.trim() : comment;
      at++;
    } else if (character === "<") {
      endWord();
      const close = value.indexOf(">", at);
      angle = value.slice(at + 1, close === -1 ? value.length : close);
      at = close === -1 ? value.length : close + 1;
    } else if (character === "," || character === ";") {
      endMailbox();
      at++;
    } else if (character === ":" && angle === null) {
      // What stood before is a group's name.
      word = "";
      phrase = [];
      comment = "";
      at++;
    } else if (character === " " || character === "\t") {
      endWord();
      at++;
    } else {
      ATOM_END.lastIndex = at;
      const end = ATOM_END.exec(value)?.index ?? value.length;
      word += value.slice(at, end);
      at = end;
    }
  }
  endMailbox();
  return found;
}
