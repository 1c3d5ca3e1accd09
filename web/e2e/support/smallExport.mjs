// A small ChatGPT export of the project's own, so the road from the file input to the vault is
// walked in any checkout, beside the shared fixtures or not: two conversations, three user
// messages, and assistant, tool and system text that must stay out.
export function message(id, role, text, time) {
  return {
    id,
    author: { role, name: role === "tool" ? "browser" : null, metadata: {} },
    create_time: time,
    content: { content_type: "text", parts: [text] },
    status: "finished_successfully",
  };
}

export function conversation(title, time, messages) {
  const mapping = { root: { id: "root", message: null, parent: null, children: [messages[0].id] } };
  messages.forEach((entry, index) => {
    mapping[entry.id] = {
      id: entry.id,
      message: entry,
      parent: index === 0 ? "root" : messages[index - 1].id,
      children: index + 1 < messages.length ? [messages[index + 1].id] : [],
    };
  });
  return { title, create_time: time, update_time: time + 60, mapping, current_node: messages.at(-1).id };
}

// `messages`: the user messages an import keeps; `plaintext`: words that may only ever be stored
// sealed; `kept` and `left`: texts that must and must not reach the stored documents.
export const smallExport = {
  messages: 3,
  plaintext: ["marmalade", "Zoë’s orchard", "Lighthouse trivia"],
  kept: ["Plan a marmalade picnic at Zoë’s orchard", "Which lighthouse keeps its lamp lit longest?"],
  left: ["Quince marmalade sets best", "search results for lighthouses", "You are a helpful assistant"],
  text: JSON.stringify([
    conversation("Marmalade weekend", 1718000000, [
      message("s1", "system", "You are a helpful assistant", null),
      message("u1", "user", "Plan a marmalade picnic at Zoë’s orchard", 1718000010),
      message("a1", "assistant", "Quince marmalade sets best when cooled slowly.", 1718000020),
      message("u2", "user", "And what should I bring to drink?", 1718000030),
    ]),
    conversation("Lighthouse trivia", 1717000000, [
      message("u3", "user", "Which lighthouse keeps its lamp lit longest?", 1717000010),
      message("t1", "tool", "search results for lighthouses", 1717000020),
    ]),
  ]),
};
