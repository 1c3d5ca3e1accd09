// The text of an HTML mail body, as a reader sees it, without what is not the sender's own:
// the document head, styles and scripts, the quoted message below a reply, and the signature.
// A worker has no DOMParser, and a mail body needs no more than tags, attributes and entities.

// Elements whose whole content is dropped: not shown, or someone else's words, or a signature.
const HIDDEN = new Set(["head", "style", "script", "title", "template", "noscript", "xml", "blockquote"]);
const QUOTE_CLASSES = ["gmail_quote", "gmail_quote_container", "gmail_signature", "yahoo_quoted", "moz-cite-prefix", "moz-signature", "protonmail_quote"];
// Outlook puts the quoted message's header block in these and the quoted message after them,
// not inside: everything from here on is someone else's.
const REST_IDS = ["divrplyfwdmsg", "olk_src_body_section", "appendonsend"];
const DROPPED_IDS = ["signature"];

const BLOCKS = new Set([
  "address", "article", "aside", "br", "dd", "div", "dl", "dt", "figure", "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6",
  "header", "hr", "li", "main", "nav", "ol", "p", "pre", "section", "table", "tbody", "thead", "tfoot", "tr", "ul",
]);
const VOID = new Set(["area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "track", "wbr"]);

// No tag runs past the next "<" outside its quotes, and a quoted value is bounded: a tag left
// open costs a look ahead to the next "<", not a scan to the end of the text at every "<".
const TOKEN = /<!--[\s\S]*?(?:-->|$)|<!\[CDATA\[[\s\S]*?(?:\]\]>|$)|<[!?][^<>]*>?|<(\/?)([a-zA-Z][a-zA-Z0-9:_-]*)((?:[^<>"']|"[^"]{0,4096}"|'[^']{0,4096}')*)>/g;
const RAW_TEXT_END: Record<string, RegExp> = { style: /<\/style/gi, script: /<\/script/gi };
const ATTRIBUTE = /([a-zA-Z_:][-a-zA-Z0-9_:.]*)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'=<>`]+))/g;

// The HTML 4 entities of Latin-1, in code point order from 160, and the others mail uses.
const LATIN1 =
  "nbsp iexcl cent pound curren yen brvbar sect uml copy ordf laquo not shy reg macr deg plusmn sup2 sup3 acute micro para middot cedil sup1 ordm raquo frac14 frac12 frac34 iquest Agrave Aacute Acirc Atilde Auml Aring AElig Ccedil Egrave Eacute Ecirc Euml Igrave Iacute Icirc Iuml ETH Ntilde Ograve Oacute Ocirc Otilde Ouml times Oslash Ugrave Uacute Ucirc Uuml Yacute THORN szlig agrave aacute acirc atilde auml aring aelig ccedil egrave eacute ecirc euml igrave iacute icirc iuml eth ntilde ograve oacute ocirc otilde ouml divide oslash ugrave uacute ucirc uuml yacute thorn yuml";
const ENTITIES = new Map<string, number>([
  ["amp", 38], ["lt", 60], ["gt", 62], ["quot", 34], ["apos", 39], ["OElig", 338], ["oelig", 339], ["Scaron", 352], ["scaron", 353],
  ["Yuml", 376], ["circ", 710], ["tilde", 732], ["ensp", 8194], ["emsp", 8195], ["thinsp", 8201], ["zwnj", 8204], ["zwj", 8205],
  ["lrm", 8206], ["rlm", 8207], ["ndash", 8211], ["mdash", 8212], ["lsquo", 8216], ["rsquo", 8217], ["sbquo", 8218], ["ldquo", 8220],
  ["rdquo", 8221], ["bdquo", 8222], ["dagger", 8224], ["Dagger", 8225], ["bull", 8226], ["hellip", 8230], ["permil", 8240],
  ["lsaquo", 8249], ["rsaquo", 8250], ["euro", 8364], ["trade", 8482], ["larr", 8592], ["rarr", 8594], ["hearts", 9829],
]);
LATIN1.split(" ").forEach((name, index) => ENTITIES.set(name, 160 + index));

const ENTITY = /&(?:#(\d{1,7})|#[xX]([0-9a-fA-F]{1,6})|([a-zA-Z][a-zA-Z0-9]{1,31}));?/g;

function character(code: number): string | null {
  return code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff) ? String.fromCodePoint(code) : null;
}

function decodeEntities(text: string): string {
  if (!text.includes("&")) return text;
  return text.replace(ENTITY, (whole, decimal?: string, hex?: string, name?: string) => {
    if (decimal !== undefined) return character(Number(decimal)) ?? "\uFFFD";
    if (hex !== undefined) return character(parseInt(hex, 16)) ?? "\uFFFD";
    const code = ENTITIES.get(name ?? "");
    return code === undefined ? whole : String.fromCharCode(code);
  });
}

interface Attributes {
  classes: string[];
  id: string;
}

function attributesOf(text: string): Attributes {
  let classes: string[] = [];
  let id = "";
  for (const match of text.matchAll(ATTRIBUTE)) {
    const name = match[1].toLowerCase();
    const value = match[2] ?? match[3] ?? match[4] ?? "";
    if (name === "class") classes = value.toLowerCase().split(/\s+/);
    else if (name === "id") id = value.toLowerCase();
  }
  return { classes, id };
}

// The own words of a mail stand at its top; what lies further in a long HTML body is a quote,
// a newsletter or a paste.
const MAX_HTML_UNITS = 256 * 1024;

export function htmlToText(whole: string): string {
  const html = whole.length > MAX_HTML_UNITS ? whole.slice(0, MAX_HTML_UNITS) : whole;
  const out: string[] = [];
  // The element being dropped with its content, and how deep inside it the scan stands.
  let dropping: string | null = null;
  let depth = 0;
  let preformatted = 0;
  let last = 0;
  let end = html.length;
  const text = (from: number, to: number): void => {
    if (dropping !== null || from >= to) return;
    const raw = decodeEntities(html.slice(from, to));
    out.push(preformatted > 0 ? raw : raw.replace(/[ \t\r\n\f]+/g, " "));
  };
  TOKEN.lastIndex = 0;
  for (let match = TOKEN.exec(html); match !== null; match = TOKEN.exec(html)) {
    text(last, match.index);
    last = TOKEN.lastIndex;
    const name = match[2]?.toLowerCase();
    if (name === undefined) continue;
    const closing = match[1] === "/";
    const selfClosing = match[3].endsWith("/");
    if (dropping !== null) {
      if (name === dropping && !VOID.has(name) && !selfClosing) depth += closing ? -1 : 1;
      if (depth === 0) dropping = null;
      continue;
    }
    if (!closing) {
      const { classes, id } = attributesOf(match[3]);
      if (REST_IDS.includes(id)) {
        end = last = match.index;
        break;
      }
      if ((HIDDEN.has(name) || DROPPED_IDS.includes(id) || classes.some((found) => QUOTE_CLASSES.includes(found))) && !VOID.has(name) && !selfClosing) {
        // A raw-text element's content is no markup: it ends at its own end tag, not at a tag inside.
        const rawEnd = RAW_TEXT_END[name];
        if (rawEnd !== undefined) {
          rawEnd.lastIndex = last;
          TOKEN.lastIndex = last = rawEnd.exec(html)?.index ?? html.length;
          continue;
        }
        dropping = name;
        depth = 1;
        continue;
      }
    }
    if (name === "pre") preformatted = Math.max(0, preformatted + (closing ? -1 : 1));
    if (BLOCKS.has(name)) out.push("\n");
    else if (name === "td" || name === "th") out.push(" ");
  }
  text(last, end);
  return out
    .join("")
    .replace(/[ \t]+/g, " ")
    .replace(/ ?\n[\n ]*/g, "\n")
    .trim();
}
