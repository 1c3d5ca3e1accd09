// Xorshift numbers for the generated inputs: the same starting value always gives the same
// bytes, so every run of a benchmark reads the same input.
export function repeatableNumbers(start) {
  let x = start >>> 0;
  return () => {
    x ^= x << 13;
    x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5;
    x >>>= 0;
    return x;
  };
}

// An index below `count` that favours the low ones as real use does: a few sites, channels or
// pages take most of the traffic (a Zipf-like curve, exponent `skew`).
export function skewedIndex(next, count, skew = 1.2) {
  const u = (next() + 1) / 4294967297;
  return Math.min(count - 1, Math.floor(count * u ** (1 + skew * 2)));
}
