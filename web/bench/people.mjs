// The people finder on the invented fixture (fixtures/people/): precision and recall of the
// names it suggests from the ChatGPT export, per script, beside the recall of the same names when
// the user types them (every labelled mention must be found), and the Discord conversations'
// counts and names. Then its cost over every user message of the generated 150 MB export, beside
// JSON.parse of that export in the same run. Runs the page's own TypeScript, bundled for Node.js.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { repoRoot } from "../e2e/support/desktop.mjs";
import { loadFinder } from "./support/bundledFinder.mjs";
import { generateExport } from "./support/generateExport.mjs";

// The fixture's Discord months are written in UTC.
process.env.TZ = "UTC";
const fixture = new URL("./fixtures/people/", import.meta.url);
const labels = JSON.parse(readFileSync(new URL("labels.json", fixture), "utf8"));
const finder = await loadFinder();
const fileOf = (name, type) => new File([readFileSync(new URL(name, fixture))], name, { type });
const now = new Date("2026-12-17T12:00:00Z");

// A found name is a cast member's when the two compare alike word for word (Cyrillic by stem).
const same = (a, b) => a.split(/\s+/).map(finder.wordKey).join(" ") === b.split(/\s+/).map(finder.wordKey).join(" ");
const KANA = /[\p{Script=Hiragana}\p{Script=Katakana}]/u;
function scriptOf(name) {
  const member = labels.cast.find((person) => same(person.name, name));
  if (member) return member.script;
  if (/\p{Script=Cyrillic}/u.test(name)) return "cyrillic";
  if (/\p{Script=Latin}/u.test(name)) return "latin";
  if (KANA.test(name)) return "japanese";
  return labels.messages.some(({ text }) => KANA.test(text) && text.includes(name)) ? "japanese" : "chinese";
}

const exported = await finder.importExportFiles([fileOf("conversations.json", "application/json")], now, () => {});
const found = exported.found.map((person) => person.name);
const texts = labels.messages.map(({ text }) => ({ text, time: null }));
const ratio = (part, whole) => (whole === 0 ? "  –  " : (part / whole).toFixed(2));

console.log("people finder on the invented fixture (ChatGPT export)");
console.log("script     cast  found  right  precision  recall   typed names: mentions found");
for (const script of ["latin", "cyrillic", "chinese", "japanese"]) {
  const cast = labels.cast.filter((person) => person.script === script);
  const mine = found.filter((name) => scriptOf(name) === script);
  const right = mine.filter((name) => cast.some((person) => same(person.name, name)));
  let labelled = 0;
  let typed = 0;
  for (const person of cast) {
    labels.messages.forEach(({ text, mentions }) => {
      if (!mentions.includes(person.name)) return;
      labelled++;
      if (finder.mentionsOf(person.name, [{ text, time: null }]).messages === 1) typed++;
    });
  }
  console.log(
    `${script.padEnd(9)} ${String(cast.length).padStart(5)} ${String(mine.length).padStart(6)} ${String(right.length).padStart(6)}   ${ratio(right.length, mine.length).padStart(8)}  ${ratio(right.length, cast.length).padStart(6)}   ${ratio(typed, labelled)} (${typed} of ${labelled})`,
  );
  const wrong = mine.filter((name) => !right.includes(name));
  const missed = cast.filter((person) => !found.some((name) => same(person.name, name))).map((person) => person.name);
  if (wrong.length || missed.length) console.log(`           not people: ${wrong.join(", ") || "none"}; missed: ${missed.join(", ") || "none"}`);
}
const spurious = labels.cast.filter((person) => finder.mentionsOf(person.name, texts).messages !== labels.messages.filter(({ mentions }) => mentions.includes(person.name)).length);
console.log(`typed names whose count differs from the labelled mentions (a name that is also a word counts the word too): ${spurious.map((person) => person.name).join(", ") || "none"}`);

const discord = await finder.importDiscordFiles([fileOf("discord-package.zip", "application/zip")], now, () => {});
const key = (person) => JSON.stringify([person.name, person.messages, person.months]);
const expected = new Set(labels.discord.map(key));
const matched = discord.found.filter((person) => expected.has(key({ ...person, months: Object.fromEntries(Object.entries(person.months).sort()) })));
console.log(`Discord: ${discord.found.length} one-to-one conversations suggested, ${labels.discord.length} expected, ${matched.length} with the expected name, count and months`);

// The cost: every user message of the 150 MB export through the finder, as the reader feeds it.
const exportPath = join(repoRoot, "build/bench/conversations-150mb.json");
await generateExport(exportPath, 150_000_000);
const text = readFileSync(exportPath, "utf8");
let start = performance.now();
const conversations = JSON.parse(text);
const parseMs = performance.now() - start;
const english = await finder.loadEnglishNames();
start = performance.now();
const chat = finder.createChatFinder(english);
let fed = 0;
for (const conversation of conversations) {
  for (const node of Object.values(conversation.mapping)) {
    if (node.message?.author?.role !== "user") continue;
    chat.add(node.message.content.parts.join(" "), null);
    fed++;
  }
}
const suggested = chat.found().length;
const finderMs = performance.now() - start;
console.log(`150 MB export, Node.js: baseline JSON.parse ${parseMs.toFixed(0)} ms; finder over its ${fed} user messages ${finderMs.toFixed(0)} ms (${suggested} suggestions), ${(finderMs / parseMs).toFixed(2)}× the parse`);
