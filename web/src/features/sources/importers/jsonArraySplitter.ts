// Splits the UTF-8 bytes of a JSON array into the bytes of its elements as they arrive, so an
// export of hundreds of megabytes is parsed one conversation at a time: neither the whole text
// nor the whole parsed value is ever held, and parsing starts while the file is still being read.
//
// Only the structure around the elements is checked here; each element's own text is left to
// JSON.parse. Splits fall on ASCII bytes only, so decoding each element on its own gives the same
// text as decoding the whole, invalid bytes included. Whatever is not a plain array of values
// (another top-level value, a stray character between elements, an unclosed array) is
// NotSplittable: the caller then parses the text whole, which gives the parser's own message.

export class NotSplittable extends Error {}

export interface ArraySplitter {
  // The view handed to `onElement` is only valid during that call.
  push(chunk: Uint8Array): void;
  // After the last chunk: the array must have been closed.
  end(): void;
}

const TAB = 0x09;
const LINE_FEED = 0x0a;
const CARRIAGE_RETURN = 0x0d;
const SPACE = 0x20;
const QUOTE = 0x22;
const COMMA = 0x2c;
const OPEN_ARRAY = 0x5b;
const BACKSLASH = 0x5c;
const CLOSE_ARRAY = 0x5d;
const OPEN_OBJECT = 0x7b;
const CLOSE_OBJECT = 0x7d;
const BYTE_ORDER_MARK = [0xef, 0xbb, 0xbf];

// Where the scan stands between bytes.
const BEFORE_ARRAY = 0;
const BEFORE_FIRST = 1;
const BEFORE_ELEMENT = 2;
const IN_ELEMENT = 3;
const AFTER_ELEMENT = 4;
const AFTER_ARRAY = 5;

function isSpace(byte: number): boolean {
  return byte === SPACE || byte === LINE_FEED || byte === CARRIAGE_RETURN || byte === TAB;
}

export function createArraySplitter(onElement: (bytes: Uint8Array) => void): ArraySplitter {
  let state = BEFORE_ARRAY;
  // A leading byte-order mark is dropped, as the decoder of the whole text drops it.
  let markMatched = 0;
  let atStart = true;
  let depth = 0;
  let inString = false;
  // The unfinished element at the end of the last chunk, from its first byte.
  let carry = new Uint8Array(0);
  let carried = 0;

  // Scans `data` from `from`, with an element (if one is open) starting at `elementStart`.
  // Returns where the open element starts, or -1 when none is open.
  function scan(data: Uint8Array, from: number, elementStart: number): number {
    let at = from;
    const length = data.length;
    while (at < length) {
      if (state === IN_ELEMENT) {
        if (inString) {
          const quote = data.indexOf(QUOTE, at);
          if (quote < 0) return elementStart;
          // An odd run of backslashes escapes the quote; the run never reaches past the
          // string's own opening quote, which lies inside this element's bytes.
          let before = quote - 1;
          while (data[before] === BACKSLASH) before--;
          if ((quote - 1 - before) % 2 === 0) inString = false;
          at = quote + 1;
          continue;
        }
        const byte = data[at];
        if (byte === QUOTE) {
          inString = true;
        } else if (byte === OPEN_OBJECT || byte === OPEN_ARRAY) {
          depth++;
        } else if (depth > 0 && (byte === CLOSE_OBJECT || byte === CLOSE_ARRAY)) {
          if (--depth === 0) {
            onElement(data.subarray(elementStart, at + 1));
            state = AFTER_ELEMENT;
          }
        } else if (depth === 0 && (byte === COMMA || byte === CLOSE_ARRAY || byte === CLOSE_OBJECT || isSpace(byte))) {
          // A number, literal or string element ends where the next structural byte begins.
          onElement(data.subarray(elementStart, at));
          state = AFTER_ELEMENT;
          continue;
        }
        at++;
        continue;
      }

      const byte = data[at];
      if (atStart && markMatched < BYTE_ORDER_MARK.length && byte === BYTE_ORDER_MARK[markMatched]) {
        markMatched++;
        at++;
        continue;
      }
      if (atStart && markMatched > 0 && markMatched < BYTE_ORDER_MARK.length) throw new NotSplittable();
      atStart = false;
      if (isSpace(byte)) {
        at++;
        continue;
      }
      switch (state) {
        case BEFORE_ARRAY:
          if (byte !== OPEN_ARRAY) throw new NotSplittable();
          state = BEFORE_FIRST;
          at++;
          break;
        case BEFORE_FIRST:
        case BEFORE_ELEMENT:
          if (byte === CLOSE_ARRAY && state === BEFORE_FIRST) {
            state = AFTER_ARRAY;
            at++;
          } else if (byte === CLOSE_ARRAY || byte === COMMA) {
            throw new NotSplittable();
          } else {
            state = IN_ELEMENT;
            elementStart = at;
            depth = 0;
            inString = false;
          }
          break;
        case AFTER_ELEMENT:
          if (byte === COMMA) state = BEFORE_ELEMENT;
          else if (byte === CLOSE_ARRAY) state = AFTER_ARRAY;
          else throw new NotSplittable();
          at++;
          break;
        default:
          throw new NotSplittable();
      }
    }
    return state === IN_ELEMENT ? elementStart : -1;
  }

  return {
    push(chunk) {
      if (carried === 0) {
        // The chunk is scanned where it lies; only an element left open is copied.
        const open = scan(chunk, 0, -1);
        if (open >= 0) {
          carried = chunk.length - open;
          if (carried > carry.length) carry = new Uint8Array(Math.max(carried, carry.length * 2));
          carry.set(chunk.subarray(open));
        }
        return;
      }
      // The open element grows by this chunk; only the new bytes are scanned.
      if (carried + chunk.length > carry.length) {
        const grown = new Uint8Array(Math.max(carried + chunk.length, carry.length * 2));
        grown.set(carry.subarray(0, carried));
        carry = grown;
      }
      carry.set(chunk, carried);
      const data = carry.subarray(0, carried + chunk.length);
      const open = scan(data, carried, 0);
      if (open >= 0) {
        carried = data.length - open;
        carry.copyWithin(0, open, data.length);
      } else {
        carried = 0;
      }
    },
    end() {
      if (state !== AFTER_ARRAY) throw new NotSplittable();
    },
  };
}
