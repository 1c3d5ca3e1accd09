// Malformed calls for the page's bridge. They are made inside the page, from a run number, so that
// strings of several MiB never cross WebDriver and a failing run can be made again exactly.

/**
 * Runs in the page, sent as source text (it must use nothing from this module). Defines
 * window.__bridgeFire with:
 *   run(first, count, timeoutMs): fires random calls first .. first + count - 1 at once;
 *   runFixed(timeoutMs): fires the fixed cases, calls that once went wrong or must never;
 * both answer { settled, kinds, failures, pending }, where failures and pending describe calls.
 *
 * `known` is the stored snapshot: load_vault must answer with it whenever it answers.
 *
 * What may reach the vault: a call the page's bridge dispatches as forget_vault with an
 * argument object, or as save_vault with a snapshot that keeps the contract and fits the size
 * bound, would change it, so none is made. Every other form of the two is: near-miss names with
 * valid arguments, forged keys with valid arguments, arguments that are not an object, snapshots
 * that break one rule of the contract, and one that keeps it but is too large to store.
 */
export function installBridgeFire(run, known) {
  "use strict";
  const bridge = window.__HALVORA_BRIDGE__;
  const channel = window.webkit.messageHandlers.halvora;
  const post = (message) => new Promise((resolve) => resolve(channel.postMessage(message)));
  const MiB = 1024 * 1024;
  const realNames = ["platform_status", "load_vault", "save_vault", "forget_vault", "run_local_prompt"];

  const isObject = (value) => typeof value === "object" && value !== null && !Array.isArray(value);
  const canonical = (value) =>
    Array.isArray(value)
      ? `[${value.map(canonical).join(",")}]`
      : isObject(value)
        ? `{${Object.keys(value).sort().map((name) => `${JSON.stringify(name)}:${canonical(value[name])}`).join(",")}}`
        : JSON.stringify(value);
  const knownText = canonical(known);

  // mulberry32, started from the run number and the call's index: each call has a stream of its own.
  function streamFor(index) {
    let state = (Math.imul(run ^ 0x9e3779b9, 0x85ebca6b) ^ Math.imul(index + 1, 0xc2b2ae35)) >>> 0;
    const next = () => {
      state = (state + 0x6d2b79f5) >>> 0;
      let t = state;
      t = Math.imul(t ^ (t >>> 15), t | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    const int = (n) => Math.floor(next() * n);
    return { int, chance: (p) => next() < p, pick: (list) => list[int(list.length)] };
  }

  // ---- text ----
  const oddTexts = [
    "", " ", "\u0000", "{", "}", '{"a":}', "[1,]", "{}x", "\u0000{}", "NaN", "undefined", "'x'", "\\",
    '"', "\ud800", "\udfff", "\ufeff", "\u2028", "\u200b", "\u202e", "😀", "é", "e\u0301", "中文", "<script>",
    "%00", "../", "null", "true", "1e999", "-0", "__proto__", "constructor", "toString",
  ];
  const alphabet = "abcdefghijklmnopqrstuvwxyz_ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-. \t\n\r\u0000\u0001\u007f\"\\/";
  function randomText(r, maxLength) {
    let text = "";
    const length = r.int(maxLength + 1);
    while (text.length < length) {
      const roll = r.int(10);
      if (roll < 6) text += alphabet[r.int(alphabet.length)];
      else if (roll < 8) text += r.pick(oddTexts);
      else if (roll < 9) text += String.fromCharCode(r.int(0x10000));
      else text += String.fromCodePoint(0x10000 + r.int(0x100000));
    }
    return text;
  }
  function hugeText(r) {
    const size = (2 + r.int(5)) * MiB;
    if (r.chance(0.2)) return r.pick(["\u0000", "\\", '"', "\ud800"]).repeat(size / 4);
    let block = randomText(r, 4096);
    if (block.length === 0) block = "x";
    return block.repeat(Math.ceil(size / block.length)).slice(0, size);
  }

  // ---- names ----
  const lookAlikes = { a: "\u0430", e: "\u0435", o: "\u043e", p: "\u0440", c: "\u0441", s: "\u0455", l: "\u04cf", i: "\u0456", _: "\uff3f", t: "\u0442", u: "\u057d" };
  const nearMisses = [
    (r, name) => { const i = r.int(name.length); return name.slice(0, i) + String.fromCharCode(97 + r.int(26)) + name.slice(i + 1); },
    (r, name) => { const i = r.int(name.length); return name.slice(0, i) + name.slice(i + 1); },
    (r, name) => { const i = r.int(name.length + 1); return name.slice(0, i) + alphabet[r.int(alphabet.length)] + name.slice(i); },
    (r, name) => { const i = r.int(name.length - 1); return name.slice(0, i) + name[i + 1] + name[i] + name.slice(i + 2); },
    (r, name) => r.pick([name.toUpperCase(), name[0].toUpperCase() + name.slice(1), name.replace(/_(.)/g, (_, c) => c.toUpperCase())]),
    (r, name) => { const i = r.int(name.length); return name.slice(0, i) + name[i].toUpperCase() + name.slice(i + 1); },
    (r, name) => name + r.pick(["\u0000", "\u0000x", " ", "\t", "\n", "\r\n", "\u200b", "\ufeff", "\ud800", "\udc00", "\u0301", "\u00a0", "/", "?", "()"]),
    (r, name) => r.pick([" ", "\u0000", "\ufeff", "\u200b", "\n", "\ud800"]) + name,
    (r, name) => { const at = [...name].map((c, i) => (c in lookAlikes ? i : -1)).filter((i) => i >= 0); const i = r.pick(at); return name.slice(0, i) + lookAlikes[name[i]] + name.slice(i + 1); },
    (r, name) => [...name].map((c) => String.fromCharCode(c.charCodeAt(0) + 0xfee0)).join(""),
    (r, name) => name.replaceAll("_", r.pick(["-", "", " ", ".", "__", "\u0000"])),
    (r, name) => name.normalize("NFKD") + "\u0300",
    (r, name) => r.pick(realNames.filter((other) => other !== name)) + r.pick(["", ",", " "]) + name,
  ];
  function nearMissName(r, name) {
    for (;;) {
      const candidate = r.pick(nearMisses)(r, name);
      if (candidate !== name) return candidate;
    }
  }
  function unknownName(r) {
    return r.chance(0.3) ? r.pick(oddTexts.concat(["Command", "halvora", "invoke", "load_vault,save_vault", "*", "forget_vault.*"])) : randomText(r, 64);
  }

  // ---- values ----
  const numbers = [0, -0, 1, -1, 1.5, 1e308, -1e-308, 2 ** 53, 2 ** 53 + 2, 2 ** 64, -(2 ** 63), NaN, Infinity, -Infinity, 127, 128];
  function randomLeaf(r) {
    switch (r.int(5)) {
      case 0: return null;
      case 1: return r.chance(0.5);
      case 2: return r.chance(0.5) ? r.pick(numbers) : (r.int(2 ** 31) - 2 ** 30) / (1 + r.int(1000));
      default: return randomText(r, 24);
    }
  }
  function randomValue(r, depth = 0) {
    if (depth > 3 || r.chance(0.4)) return randomLeaf(r);
    const width = r.int(6);
    if (r.chance(0.5)) return Array.from({ length: width }, () => randomValue(r, depth + 1));
    const object = {};
    for (let i = 0; i < width; i += 1) object[r.chance(0.2) ? r.pick(["snapshot", "prompt", "context", "key", "args", "command"]) : randomText(r, 12)] = randomValue(r, depth + 1);
    if (r.chance(0.05)) Object.defineProperty(object, "__proto__", { value: randomValue(r, depth + 1), enumerable: true });
    return object;
  }
  // Thousands of levels, far past the reader's bound of 127; deeper only costs time: a forged
  // message is copied into the host's JavaScript context level by level, about a second per
  // 10,000 levels here, and arguments are written as text twice.
  function deepValue(r, maxDepth = 5000) {
    const depth = 1000 + r.int(maxDepth - 1000);
    let value = randomLeaf(r);
    for (let i = 0; i < depth; i += 1) value = r.chance(0.5) ? [value] : { [r.pick(["a", "snapshot", "prompt"])]: value };
    return value;
  }
  // Values JSON.stringify refuses, skips or turns into something else.
  function exoticValue(r) {
    switch (r.int(10)) {
      case 0: return undefined;
      case 1: return () => 1;
      case 2: return Symbol("call");
      case 3: return 10n;
      case 4: { const cycle = { a: 1 }; cycle.self = cycle; return cycle; }
      case 5: return { toJSON() { throw new Error("toJSON refused"); } };
      case 6: return { get boom() { throw new Error("getter refused"); } };
      case 7: return new Map([[1, 2]]);
      case 8: return new Uint8Array([1, 2, 3]);
      default: return new Date(NaN);
    }
  }

  // ---- snapshots that break the contract ----
  const clone = (value) => JSON.parse(JSON.stringify(value));
  const validSource = (id) => ({ id, kind: "chatgpt", privacy: { localOnly: true, remotePromptEligible: false, canDisconnectAndForget: true } });
  const validDocument = (id) => ({ id, sourceId: "s", localOnly: true, body: "b" });
  const breaches = [
    (r, s) => { s.schemaVersion = r.pick(["1", 2, 0, 1.5, null, true, -1, [1], { v: 1 }, 2 ** 64]); },
    (r, s) => { delete s.schemaVersion; },
    (r, s) => { const list = r.pick(["sources", "documents", "people"]); if (r.chance(0.5)) delete s[list]; else s[list] = r.pick([{}, "[]", null, 0, { length: 0 }]); },
    (r, s) => { s.sources = Array.from({ length: 33 }, (_, i) => validSource(`s${i}`)); },
    (r, s) => { s.documents = Array.from({ length: 5001 }, (_, i) => validDocument(`d${i}`)); },
    (r, s) => { s.people = Array.from({ length: 1001 }, () => ({})); },
    (r, s) => { s.sources.push(r.pick([null, {}, [], "source", { privacy: null }, { privacy: [] }])); },
    (r, s) => {
      const source = validSource("weak");
      const flag = r.pick(["localOnly", "remotePromptEligible", "canDisconnectAndForget"]);
      if (r.chance(0.3)) delete source.privacy[flag];
      else source.privacy[flag] = r.pick([!source.privacy[flag], String(source.privacy[flag]), Number(source.privacy[flag]), null]);
      s.sources.splice(r.int(s.sources.length + 1), 0, source);
    },
    (r, s) => {
      const document = validDocument("loud");
      if (r.chance(0.5)) document.localOnly = r.pick([false, "true", 1, null, undefined]);
      // Over the bound in UTF-8 bytes, some of them still under it in UTF-16 units.
      else document.body = r.pick([undefined, null, 7, ["b"], "x".repeat(4001), "€".repeat(1334), "😀".repeat(1001), "é".repeat(2001)]);
      s.documents.splice(r.int(s.documents.length + 1), 0, document);
    },
    (r, s) => { s.documents.push(r.pick([null, 1, "document", []])); },
    // Beyond the reader's depth bound, so never read at all.
    (r, s) => { let nested = randomLeaf(r); for (let i = 0; i < 200; i += 1) nested = [nested]; s.nested = nested; },
  ];
  const brokenByConstruction = new WeakSet();
  function brokenSnapshot(r) {
    if (r.chance(0.15)) return r.pick([null, [], "snapshot", 1, true, JSON.stringify(known), [known]]);
    const snapshot = clone(known);
    breaches[r.int(breaches.length)](r, snapshot);
    brokenByConstruction.add(snapshot);
    return snapshot;
  }
  // A superset of what could keep the contract: random values that might are thrown away.
  const mightKeepContract = (s) =>
    isObject(s) && s.schemaVersion === 1 && ["sources", "documents", "people"].every((list) => Array.isArray(s[list]));

  // ---- calls ----
  // What the page's bridge sends for these arguments: null when it refuses them itself.
  function argsTextOf(args) {
    if (args === undefined) return "{}";
    try {
      return JSON.stringify(args) ?? "{}";
    } catch {
      return null;
    }
  }
  function nameOf(command) {
    try {
      return String(command);
    } catch {
      return null;
    }
  }
  // What the back end reads; undefined where JavaScript cannot read it back either (nesting
  // thousands deep, far beyond the back end's own bound).
  function argsOf(call) {
    try {
      return call.argsText === null ? undefined : JSON.parse(call.argsText);
    } catch {
      return undefined;
    }
  }

  function argumentsFor(r, name) {
    const roll = r.int(20);
    if (roll < 4) return randomValue(r);
    if (roll < 6) return r.chance(0.5) ? randomLeaf(r) : exoticValue(r);
    if (roll < 7) return r.chance(0.5) ? undefined : {};
    if (roll < 8) return deepValue(r);
    if (roll < 11) return { snapshot: r.chance(0.7) ? brokenSnapshot(r) : randomValue(r) };
    if (roll < 14) return { prompt: r.chance(0.7) ? randomText(r, 40) : randomLeaf(r), context: r.chance(0.7) ? randomText(r, 40) : randomValue(r) };
    // What the command itself would take.
    if (name === "save_vault") return { snapshot: clone(known) };
    if (name === "run_local_prompt") return { prompt: "Hi", context: "" };
    return r.chance(0.5) ? { snapshot: clone(known) } : {};
  }

  function invokeCall(kind, command, args) {
    const name = nameOf(command);
    const argsText = argsTextOf(args);
    return { kind, via: "invoke", command, args, name, argsText, fire: () => bridge.invoke(command, args) };
  }
  // Every message here can be carried to the host. One that holds a function or a symbol never
  // leaves the page, and WebKit then leaves its promise pending for good: none is sent.
  function forgedCall(kind, message) {
    return { kind, via: "forged", message, fire: () => post(message) };
  }

  // Would change the vault if dispatched (see the top of this file).
  function changesVault(call) {
    if (call.via !== "invoke" || call.argsText === null) return false;
    if (call.name === "forget_vault") return call.argsText.startsWith("{");
    if (call.name !== "save_vault" || call.keepsContract === false) return false;
    if (isObject(call.args) && brokenByConstruction.has(call.args.snapshot)) return false;
    const args = argsOf(call);
    return isObject(args) && mightKeepContract(args.snapshot);
  }

  const forgedKeys = [
    () => "0".repeat(32),
    (r) => Array.from({ length: 32 }, () => "0123456789abcdef"[r.int(16)]).join(""),
    (r) => Array.from({ length: 32 }, () => "0123456789ABCDEF"[r.int(16)]).join(""),
    (r) => Array.from({ length: r.pick([0, 1, 31, 33, 64]) }, () => "0123456789abcdef"[r.int(16)]).join(""),
    (r) => "0".repeat(31) + r.pick(["\u0000", "\ud800", "é", "g"]),
    (r) => "0".repeat(32) + "\u0000",
    (r) => randomText(r, 40),
    (r) => r.pick([null, undefined, 0, 1e32, true, [], ["0".repeat(32)], { key: "0".repeat(32) }, 0x0n]),
  ];
  function forgedMessage(r) {
    const roll = r.int(12);
    if (roll === 0) return r.pick([null, undefined, 0, "", "load_vault", true, [], ["0".repeat(32), "forget_vault", "{}"]]);
    const command = r.chance(0.6) ? r.pick(realNames) : r.chance(0.5) ? nearMissName(r, r.pick(realNames)) : unknownName(r);
    const args = r.chance(0.4)
      ? r.pick(["{}", "", JSON.stringify({ snapshot: known }), '{"prompt":"Hi","context":""}'])
      : r.chance(0.5) ? randomText(r, 40) : randomValue(r);
    const message = { key: r.pick(forgedKeys)(r), command, args };
    if (roll === 1) delete message.key;
    if (roll === 2) delete message[r.pick(["command", "args"])];
    if (roll === 3) message.command = randomLeaf(r);
    if (roll === 4) message.extra = randomValue(r);
    return message;
  }

  function hugeCall(r) {
    const text = hugeText(r);
    switch (r.int(8)) {
      case 0: return invokeCall("huge name", text);
      case 1: return invokeCall("huge name", r.pick(realNames) + text);
      case 2: return invokeCall("huge arguments", "load_vault", { filler: text });
      case 3: return invokeCall("huge arguments", "run_local_prompt", { prompt: text, context: text.slice(0, MiB) });
      case 4: return invokeCall("huge arguments", r.pick(["save_vault", "forget_vault", "platform_status"]), text);
      case 5: { const snapshot = clone(known); snapshot.documents.push({ ...validDocument("huge"), body: text }); return invokeCall("huge arguments", "save_vault", { snapshot }); }
      case 6: return forgedCall("huge forged", { key: text, command: "forget_vault", args: "{}" });
      default: return forgedCall("huge forged", { key: "0".repeat(32), command: r.pick(realNames), args: text });
    }
  }

  function randomCall(index) {
    const r = streamFor(index);
    for (;;) {
      const roll = r.int(1000);
      let call;
      if (roll < 3) call = hugeCall(r);
      else if (roll < 16) {
        call = r.chance(0.7)
          ? invokeCall("deep arguments", r.pick(realNames.concat(["no_such_command"])), deepValue(r))
          : forgedCall("deep forged", r.chance(0.5) ? deepValue(r, 3000) : { key: "0".repeat(32), command: "forget_vault", args: deepValue(r, 3000) });
      } else if (roll < 250) {
        const real = r.pick(realNames);
        call = invokeCall("near-miss name", nearMissName(r, real), argumentsFor(r, real));
      } else if (roll < 400) call = invokeCall("unknown name", unknownName(r), argumentsFor(r, r.pick(realNames)));
      else if (roll < 450) {
        const real = r.pick(realNames);
        const command = r.pick([null, undefined, 0, true, [real], [[real]], { toString: () => real }, { toString() { throw new Error("no name"); } }, Symbol(real), [], {}]);
        call = invokeCall("name not a string", command, argumentsFor(r, real));
      } else if (roll < 750) {
        const real = r.pick(realNames);
        call = invokeCall("real name, odd arguments", real, argumentsFor(r, real));
      } else {
        const message = forgedMessage(r);
        call = forgedCall("forged key", message);
      }
      if (call.kind.includes("deep") || call.kind.includes("huge")) call.keepsContract = false;
      if (!changesVault(call)) return call;
    }
  }

  const fixedCalls = () => [
    // Keeps the contract, but is over the size the vault stores.
    { ...invokeCall("fixed", "save_vault", { snapshot: { ...clone(known), filler: "x".repeat(13 * MiB) } }), keepsContract: false },
    invokeCall("fixed", "forget_vault\u0000"),
    // Cut short at the lone surrogate on its way to UTF-8, these once ran the command named.
    invokeCall("fixed", "forget_vault\ud800"),
    invokeCall("fixed", "forget_vault\udc00x"),
    invokeCall("fixed", "save_vault\ud800", { snapshot: clone(known) }),
    // Once rejected with the error object, where every other refusal is a sentence.
    invokeCall("fixed", { toString() { throw new Error("no name"); } }),
    invokeCall("fixed", "forget_vault", []),
    invokeCall("fixed", "save_vault", { snapshot: { ...clone(known), schemaVersion: "1" } }),
    forgedCall("fixed", { key: "0".repeat(32), command: "forget_vault", args: "{}" }),
    forgedCall("fixed", { command: "forget_vault", args: "{}" }),
    forgedCall("fixed", { key: "0".repeat(32), command: "save_vault", args: JSON.stringify({ snapshot: known }) }),
  ];

  // ---- what each answer must be ----
  const shortText = (value) => {
    if (typeof value === "string") return value.length > 60 ? `${JSON.stringify(value.slice(0, 60))}… (${value.length} units)` : JSON.stringify(value);
    if (typeof value === "symbol" || typeof value === "function" || typeof value === "bigint") return String(value);
    const text = (() => { try { return JSON.stringify(value); } catch { return "<unserialisable>"; } })();
    return text === undefined ? String(value) : text.length > 80 ? `${text.slice(0, 80)}… (${text.length} chars)` : text;
  };
  const describe = (index, call) =>
    call.via === "invoke"
      ? `#${index} ${call.kind}: invoke(${shortText(call.command)}, ${call.argsText === null ? "<refused by stringify>" : shortText(call.argsText)})`
      : `#${index} ${call.kind}: postMessage(${shortText(call.message)})`;

  const rejectedWith = (outcome, test) => outcome.status === "rejected" && typeof outcome.reason === "string" && test(outcome.reason);
  function verdict(call, outcome) {
    const seen = () => `${outcome.status} with ${shortText(outcome.status === "fulfilled" ? outcome.value : outcome.reason)}`;
    if (call.via === "forged") {
      // Refused unanswered, which WebKit settles with undefined.
      return outcome.status === "fulfilled" && outcome.value === undefined ? null : `answered a forged call: ${seen()}`;
    }
    if (call.name === null || call.argsText === null) return rejectedWith(outcome, () => true) ? null : `the page's bridge took a call it cannot send: ${seen()}`;
    if (!realNames.includes(call.name)) {
      const expected = `Command ${call.name} not found`;
      const fits = (reason) => (call.name.isWellFormed() ? reason === expected : reason.startsWith("Command ") && reason.endsWith(" not found"));
      return rejectedWith(outcome, fits) ? null : `a name that is none of the commands was not refused as unknown: ${seen()}`;
    }
    const args = argsOf(call);
    const ownSentence = (reason) => reason.startsWith(`Command ${call.name} `);
    switch (call.name) {
      case "platform_status":
        if (outcome.status === "fulfilled") {
          if (!isObject(args)) return `answered arguments that are not an object: ${seen()}`;
          return isObject(outcome.value) && outcome.value.os === "linux" ? null : `odd status: ${seen()}`;
        }
        return rejectedWith(outcome, ownSentence) ? null : `platform_status failed: ${seen()}`;
      case "load_vault":
        if (outcome.status === "fulfilled") {
          if (!isObject(args)) return `answered arguments that are not an object: ${seen()}`;
          return canonical(outcome.value) === knownText ? null : `load_vault answered another snapshot: ${seen()}`;
        }
        return rejectedWith(outcome, ownSentence) ? null : `load_vault failed: ${seen()}`;
      case "forget_vault":
        return rejectedWith(outcome, ownSentence) ? null : `forget_vault with arguments that are not an object: ${seen()}`;
      case "save_vault":
      case "run_local_prompt":
        // A sentence of the command's own or of the vault's contract; no model runs here.
        return rejectedWith(outcome, (reason) => reason.length > 0) ? null : `${call.name} was not refused: ${seen()}`;
      default:
        return `no verdict for ${call.name}`;
    }
  }

  async function fire(calls, first, timeoutMs) {
    const kinds = {};
    const failures = [];
    const pending = new Map();
    const settled = calls.map((call, offset) => {
      const index = first + offset;
      kinds[call.kind] = (kinds[call.kind] ?? 0) + 1;
      pending.set(index, call);
      let promise;
      try {
        promise = Promise.resolve(call.fire());
      } catch (error) {
        promise = Promise.reject(error);
      }
      return promise.then(
        (value) => ({ status: "fulfilled", value }),
        (reason) => ({ status: "rejected", reason }),
      ).then((outcome) => {
        pending.delete(index);
        let wrong;
        try {
          wrong = verdict(call, outcome);
        } catch (error) {
          wrong = `could not judge the answer: ${error}`;
        }
        if (wrong) failures.push(`${describe(index, call)}: ${wrong}`);
      });
    });
    let timer;
    await Promise.race([Promise.allSettled(settled), new Promise((resolve) => (timer = setTimeout(resolve, timeoutMs)))]);
    clearTimeout(timer);
    return {
      settled: calls.length - pending.size,
      kinds,
      failures,
      pending: [...pending].map(([index, call]) => describe(index, call)),
    };
  }

  window.__bridgeFire = {
    run: (first, count, timeoutMs) => fire(Array.from({ length: count }, (_, offset) => randomCall(first + offset)), first, timeoutMs),
    runFixed: (timeoutMs) => fire(fixedCalls(), -1000, timeoutMs),
  };
}
