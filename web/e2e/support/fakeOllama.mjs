// A scripted Ollama for 127.0.0.1: lists its models, answers generate requests (optionally
// held until released, to keep a call in flight) and records every request it receives. With
// recordRaw it also keeps each connection's bytes exactly as they arrived, for comparing what
// two clients put on the wire; an intercept may answer a request in its own way.
import http from "node:http";
import net from "node:net";
import { Duplex } from "node:stream";

export const defaultModels = [
  { name: "gemma3:4b", model: "gemma3:4b", size: 3338801804, digest: "a2af6cc3eb7f", details: {} },
];

export async function startFakeOllama({
  port = 11434,
  models = defaultModels,
  reply = "Hello from the local model.",
  holdGenerate = false,
  recordRaw = false,
} = {}) {
  const requests = [];
  const rawConnections = [];
  const held = [];
  const state = { models, reply, holdGenerate, intercept: null };

  const server = http.createServer((request, response) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", () => {
      const body = Buffer.concat(chunks).toString("utf8");
      requests.push({ method: request.method, url: request.url, body });
      if (state.intercept?.(request, response, body)) return;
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

  // Node's HTTP server reads a real socket's bytes past JavaScript, so the recording front hands
  // it a stream of its own that carries the same bytes.
  const listener = recordRaw
    ? net.createServer((socket) => {
        const chunks = [];
        rawConnections.push(chunks);
        const carrier = new Duplex({
          read() {},
          write(chunk, encoding, done) {
            socket.write(chunk, encoding, done);
          },
          final(done) {
            socket.end();
            done();
          },
          destroy(error, done) {
            socket.destroy();
            done(error);
          },
        });
        socket.on("data", (chunk) => {
          chunks.push(chunk);
          carrier.push(chunk);
        });
        socket.on("end", () => carrier.push(null));
        socket.on("close", () => carrier.destroy());
        socket.on("error", () => carrier.destroy());
        server.emit("connection", carrier);
      })
    : server;

  await new Promise((resolve, reject) => {
    listener.once("error", reject);
    listener.listen(port, "127.0.0.1", resolve);
  });

  return {
    port: listener.address().port,
    requests,
    /** With recordRaw: the bytes each connection sent, one Buffer per connection, in order. */
    get rawConnections() {
      return rawConnections.map((chunks) => Buffer.concat(chunks));
    },
    /** (request, response, body) => true when it has answered the request itself. */
    set intercept(answer) {
      state.intercept = answer;
    },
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
      if (listener !== server) {
        await new Promise((resolve) => listener.close(resolve));
      }
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
