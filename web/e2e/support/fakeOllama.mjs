// A scripted Ollama for 127.0.0.1: lists its models, answers generate requests (optionally
// held until released, to keep a call in flight) and records every request it receives.
import http from "node:http";

export const defaultModels = [
  { name: "gemma3:4b", model: "gemma3:4b", size: 3338801804, digest: "a2af6cc3eb7f", details: {} },
];

export async function startFakeOllama({
  port = 11434,
  models = defaultModels,
  reply = "Hello from the local model.",
  holdGenerate = false,
} = {}) {
  const requests = [];
  const held = [];
  const state = { models, reply, holdGenerate };

  const server = http.createServer((request, response) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => {
      const body = Buffer.concat(chunks).toString("utf8");
      requests.push({ method: request.method, url: request.url, body });
      const answer = (status, value) => {
        response.writeHead(status, { "Content-Type": "application/json" });
        response.end(JSON.stringify(value));
      };
      if (request.method === "GET" && request.url === "/api/tags") {
        answer(200, { models: state.models });
      } else if (request.method === "POST" && request.url === "/api/generate") {
        let model = "";
        try {
          model = JSON.parse(body).model ?? "";
        } catch {
          answer(400, { error: "invalid JSON" });
          return;
        }
        const send = () => answer(200, { model, response: state.reply, done: true });
        if (state.holdGenerate) held.push(send);
        else send();
      } else {
        answer(404, { error: "not found" });
      }
    });
  });

  await new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", resolve);
  });

  return {
    port: server.address().port,
    requests,
    set reply(text) {
      state.reply = text;
    },
    set models(list) {
      state.models = list;
    },
    /** While true, generate requests wait for release(). */
    set holdGenerate(hold) {
      state.holdGenerate = hold;
    },
    /** Answers every held generate request, and stops holding new ones. */
    release() {
      state.holdGenerate = false;
      for (const send of held.splice(0)) send();
    },
    async close() {
      this.release();
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
