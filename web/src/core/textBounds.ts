// Whole-character cuts under two measures at once. The page counts a text's length in UTF-16
// units; the back end counts the UTF-8 bytes of the same text, so a text kept under the unit
// bound alone can still be refused there (4000 Cyrillic units are 8000 bytes).

function isHighSurrogate(unit: number): boolean {
  return unit >= 0xd800 && unit <= 0xdbff;
}

function isLowSurrogate(unit: number): boolean {
  return unit >= 0xdc00 && unit <= 0xdfff;
}

// The longest prefix of whole characters that is at most `units` long and at most `bytes` in
// UTF-8. A surrogate pair is never split; a lone surrogate counts as the U+FFFD that
// `wellFormed` puts in its place, three bytes. Counting walks the units rather than encoding
// a copy: an import measures tens of thousands of texts.
export function cutWhole(text: string, units: number, bytes = Infinity): string {
  // No unit is more than three bytes (a pair is two units and four bytes).
  if (text.length <= units && text.length * 3 <= bytes) return text;
  let end = 0;
  let used = 0;
  while (end < text.length) {
    const unit = text.charCodeAt(end);
    let width = 1;
    let size = 3;
    if (unit < 0x80) size = 1;
    else if (unit < 0x800) size = 2;
    else if (isHighSurrogate(unit) && isLowSurrogate(text.charCodeAt(end + 1))) {
      width = 2;
      size = 4;
    }
    if (end + width > units || used + size > bytes) break;
    end += width;
    used += size;
  }
  return text.slice(0, end);
}

// A lone surrogate (an escape such as \ud83d in an export) is not Unicode: the back end cannot
// store it or read it in a message, so it becomes U+FFFD.
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

export function replaceLoneSurrogates(text: string): string {
  return text.replace(LONE_SURROGATE, "\uFFFD");
}

// The engine's own toWellFormed gives the same text, and WebKit runs it far faster than the
// expression above; the expression serves engines that lack it.
const nativeWellFormed = (String.prototype as { toWellFormed?: (this: string) => string }).toWellFormed;

export function wellFormed(text: string): string {
  return nativeWellFormed ? nativeWellFormed.call(text) : replaceLoneSurrogates(text);
}
