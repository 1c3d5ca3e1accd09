// Writes a synthetic conversations.json of about the requested size, shaped like a real
// export: many conversations, each a mapping of system, user, assistant and tool nodes, with
// some text outside ASCII. The same starting state always gives the same bytes.
import { createWriteStream, existsSync, mkdirSync, statSync } from "node:fs";
import { dirname } from "node:path";
import { repeatableNumbers } from "./repeatableNumbers.mjs";

const words = ["plans", "weekend", "garden", "café", "Zürich", "résumé", "🌿", "morning", "letter", "新年", "notes", "walk", "budget", "recipe", "train"];

function sentence(next, count) {
  const out = [];
  for (let i = 0; i < count; i++) out.push(words[next() % words.length]);
  return out.join(" ");
}

function conversationJson(index, next) {
  const mapping = {};
  const created = 1600000000 + index * 3600;
  let parent = `root-${index}`;
  mapping[parent] = { id: parent, message: null, parent: null, children: [] };
  const turns = 6 + (next() % 10);
  for (let t = 0; t < turns; t++) {
    const role = t === 0 ? "system" : t % 2 === 1 ? "user" : next() % 5 === 0 ? "tool" : "assistant";
    const id = `n-${index}-${t}`;
    const length = role === "user" ? 8 + (next() % 60) : 80 + (next() % 400);
    mapping[id] = {
      id,
      parent,
      children: [],
      message: {
        id,
        author: { role, name: role === "tool" ? "python" : null, metadata: {} },
        create_time: created + t * 30 + 0.25,
        update_time: null,
        content: { content_type: "text", parts: [sentence(next, length)] },
        status: "finished_successfully",
        end_turn: role === "assistant" ? true : null,
        weight: 1,
        metadata: { model_slug: "gpt-4", timestamp_: "absolute" },
        recipient: "all",
      },
    };
    mapping[parent].children.push(id);
    parent = id;
  }
  return JSON.stringify({
    title: `Conversation ${index} ${sentence(next, 3)}`,
    create_time: created,
    update_time: created + turns * 30,
    mapping,
    moderation_results: [],
    current_node: parent,
    id: `conv-${index}`,
  });
}

export async function generateExport(path, targetBytes) {
  if (existsSync(path) && Math.abs(statSync(path).size - targetBytes) < 2_000_000) return statSync(path).size;
  mkdirSync(dirname(path), { recursive: true });
  const out = createWriteStream(path);
  const next = repeatableNumbers(20260304);
  const write = (text) =>
    new Promise((done) => (out.write(text) ? done() : out.once("drain", done)));
  let written = 0;
  await write("[");
  for (let i = 0; written < targetBytes - 20000; i++) {
    const text = (i ? "," : "") + conversationJson(i, next);
    written += Buffer.byteLength(text);
    await write(text);
  }
  await write("]");
  await new Promise((done) => out.end(done));
  return statSync(path).size;
}
