// The text a sent message shows its reader: its plain-text part, or its HTML part as text where
// it has none. postal-mime takes the MIME structure apart and undoes the transfer encodings;
// the charset is decoded here (see charsets.ts for why not by postal-mime).

import PostalMime from "postal-mime";
import { decodeBytes, decodeUnlabelled } from "./charsets";
import { htmlToText } from "./htmlText";

// What this reads of postal-mime's parts as it sorts them.
interface MimePart {
  content: ArrayBuffer | null;
  contentType: { parsed: { value: string; params: Record<string, string> } };
  contentDisposition: { parsed: { value: string; params: Record<string, string> } };
}

// postal-mime decodes a text part with one TextDecoder per charset, kept for the life of the
// worker. Asked here whether a part is body text, it hears no: the part stays bytes (after its
// transfer encoding), and the parts that are the body are noted to be decoded here.
class UndecodedText extends PostalMime {
  readonly textParts: MimePart[] = [];

  isInlineTextNode(part: MimePart): boolean {
    const type = part.contentType.parsed.value;
    const disposition = part.contentDisposition.parsed;
    const file = disposition.value === "attachment" || disposition.params.filename !== undefined || part.contentType.parsed.params.name !== undefined;
    if ((type === "text/plain" || type === "text/html") && !file) this.textParts.push(part);
    return false;
  }
}

// A message whose structure does not hold: the parser gave up, or a multipart has no parts.
export class BrokenMessage extends Error {}

export type MessageBody = { text: string } | "calendar reply";

// RFC 3676: a line ending in a space goes on in the next line of the same quote depth; a space
// at the start was added to protect the line ("From", ">"), and delsp=yes marks the ending
// space as added too.
function unflowed(text: string, deleteSpace: boolean): string {
  const out: string[] = [];
  let open: { depth: number; text: string; flowed: boolean } | null = null;
  for (const line of text.split(/\r?\n/)) {
    let depth = 0;
    while (line.charCodeAt(depth) === 0x3e) depth++;
    let content = line.slice(line.charCodeAt(depth) === 0x20 ? depth + 1 : depth);
    const signature = content === "-- ";
    const flowed = !signature && content.endsWith(" ");
    if (flowed && deleteSpace) content = content.slice(0, -1);
    if (open !== null && open.flowed && open.depth === depth && !signature) {
      open.text += content;
      open.flowed = flowed;
      continue;
    }
    if (open !== null) out.push(open.depth > 0 ? `${">".repeat(open.depth)} ${open.text}` : open.text);
    open = { depth, text: content, flowed };
  }
  if (open !== null) out.push(open.depth > 0 ? `${">".repeat(open.depth)} ${open.text}` : open.text);
  return out.join("\n");
}

function partText(part: MimePart): string {
  const bytes = new Uint8Array(part.content ?? new ArrayBuffer(0));
  const { value: type, params } = part.contentType.parsed;
  const text = params.charset ? decodeBytes(bytes, params.charset) : decodeUnlabelled(bytes);
  if (type === "text/html") return htmlToText(text);
  return /^flowed$/i.test(params.format ?? "") ? unflowed(text, /^yes$/i.test(params.delsp ?? "")) : text.replace(/\r\n?/g, "\n");
}

// The body's text, or "calendar reply" for an answer to an invitation. Throws BrokenMessage, or
// UnknownCharset (charsets.ts) where a body part names a charset no encoding answers to.
export async function messageBody(raw: Uint8Array, multipart: boolean): Promise<MessageBody> {
  const parser = new UndecodedText({ forceRfc822Attachments: true });
  let email;
  try {
    email = await parser.parse(raw);
  } catch (failure) {
    throw new BrokenMessage(String(failure));
  }
  if (email.attachments.some((part) => part.method === "REPLY")) return "calendar reply";
  if (multipart && parser.textParts.length === 0 && email.attachments.length === 0) throw new BrokenMessage("a multipart without parts");
  const plain = parser.textParts.filter((part) => part.contentType.parsed.value === "text/plain");
  const chosen = plain.length > 0 ? plain : parser.textParts;
  return { text: chosen.map(partText).join("\n\n") };
}
