// Keyed pseudonyms: how a conversation or a name found once is recognised in a later import
// without the vault keeping what it was. The key is random, lives only inside the sealed vault
// and goes with it when everything is forgotten, so a pseudonym means nothing outside it.

const KEY_BYTES = 32;
const PSEUDONYM_HEX = 32;

function base64(bytes: Uint8Array): string {
  let text = "";
  for (const byte of bytes) text += String.fromCharCode(byte);
  return btoa(text);
}

function fromBase64(text: string): Uint8Array<ArrayBuffer> | null {
  try {
    const raw = atob(text);
    const bytes = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; i++) bytes[i] = raw.charCodeAt(i);
    return bytes.length === KEY_BYTES ? bytes : null;
  } catch {
    return null;
  }
}

export function newPseudonymKey(): string {
  return base64(crypto.getRandomValues(new Uint8Array(KEY_BYTES)));
}

// A stored key of any other form (a vault written by hand) is no key: a new one is made.
export function isPseudonymKey(value: unknown): value is string {
  return typeof value === "string" && fromBase64(value) !== null;
}

export type Pseudonymizer = (text: string) => Promise<string>;

// HMAC-SHA-256 under the vault's key, cut to 128 bits: enough that two conversations never
// share one, short enough to keep many.
export async function pseudonymizer(key: string): Promise<Pseudonymizer> {
  const raw = fromBase64(key);
  if (!raw) throw new Error("not a pseudonym key");
  const hmac = await crypto.subtle.importKey("raw", raw, { name: "HMAC", hash: "SHA-256" }, false, ["sign"]);
  const encoder = new TextEncoder();
  return async (text) => {
    const mac = new Uint8Array(await crypto.subtle.sign("HMAC", hmac, encoder.encode(text)));
    return Array.from(mac, (byte) => byte.toString(16).padStart(2, "0")).join("").slice(0, PSEUDONYM_HEX);
  };
}

// A name is the same name whatever its case or its Unicode composition.
export function nameKeyText(name: string): string {
  return `name:${name.normalize("NFC").trim().toLocaleLowerCase()}`;
}

export function conversationKeyText(kind: string, conversation: string): string {
  return `${kind}:${conversation}`;
}
