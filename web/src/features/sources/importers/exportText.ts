// Reads a picked export as UTF-8 text straight from the File (a blob URL fetch costs seconds
// more on a large file), reporting how far it has got. The decoder is not fatal, so invalid
// bytes become U+FFFD, and it drops a leading byte-order mark.

export type ReadProgress = (fraction: number) => void;

// The bytes are gathered into one buffer and decoded in a single pass: decoding piece by piece
// and joining the pieces took about twice as long on a 150 MB export, and held two copies of
// the whole text at once.
export async function readFileText(file: Blob, onProgress: ReadProgress): Promise<string> {
  const decoder = new TextDecoder("utf-8");
  if (typeof file.stream !== "function") {
    // Hosts without Blob streams (jsdom) read the file whole.
    const text = decoder.decode(await file.arrayBuffer());
    onProgress(1);
    return text;
  }
  const total = file.size;
  let bytes = new Uint8Array(total);
  let read = 0;
  const reader = file.stream().getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    // A file that grew after it was picked still reads whole.
    if (read + value.byteLength > bytes.length) bytes = grown(bytes, read + value.byteLength);
    bytes.set(value, read);
    read += value.byteLength;
    onProgress(total > 0 ? Math.min(read / total, 1) : 1);
  }
  return decoder.decode(bytes.subarray(0, read));
}

function grown(bytes: Uint8Array, needed: number): Uint8Array<ArrayBuffer> {
  const larger = new Uint8Array(Math.max(needed, bytes.length * 2));
  larger.set(bytes);
  return larger;
}

// Hands over a picked file's bytes in slices of a few mebibytes, the next one already being read
// while the receiver works on this one. In WebKit this is faster than the file's stream, which
// comes to a worker in many small pieces, each passed on by the page's own thread; that thread
// stays free to paint. When the receiver throws, nothing more is read.
export const SLICE_BYTES = 4 << 20;

export async function streamFileBytes(
  file: Blob,
  onChunk: (chunk: Uint8Array) => void,
  sliceBytes = SLICE_BYTES,
): Promise<void> {
  const slice = (at: number) => file.slice(at, Math.min(at + sliceBytes, file.size)).arrayBuffer();
  let next = slice(0);
  for (let at = 0; at < file.size; at += sliceBytes) {
    const bytes = new Uint8Array(await next);
    if (at + sliceBytes < file.size) next = slice(at + sliceBytes);
    try {
      onChunk(bytes);
    } catch (failure) {
      // The slice already asked for is let go unread.
      next.catch(() => {});
      throw failure;
    }
  }
}
