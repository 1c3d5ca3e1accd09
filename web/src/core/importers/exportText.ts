// Reads a picked export as UTF-8 text straight from the File (a blob URL fetch costs seconds
// more on a large file), reporting how far it has got. The decoder is not fatal, so invalid
// bytes become U+FFFD, and it drops a leading byte-order mark.

export type ReadProgress = (fraction: number) => void;

export async function readFileText(file: Blob, onProgress: ReadProgress): Promise<string> {
  const decoder = new TextDecoder("utf-8");
  if (typeof file.stream !== "function") {
    // Hosts without Blob streams (jsdom) read the file whole.
    const text = decoder.decode(await file.arrayBuffer());
    onProgress(1);
    return text;
  }
  const pieces: string[] = [];
  const total = file.size;
  let read = 0;
  const reader = file.stream().getReader();
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    read += value.byteLength;
    pieces.push(decoder.decode(value, { stream: true }));
    onProgress(total > 0 ? read / total : 1);
  }
  pieces.push(decoder.decode());
  return pieces.join("");
}
