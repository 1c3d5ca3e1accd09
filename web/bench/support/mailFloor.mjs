// Runs in the app's page (see pageScript.mjs): the mail import's floor. The same splitter reads
// every 4 MiB slice of the mailbox and cuts it into messages, as the import does, and nothing
// more: no header is read and nothing is decoded.
import { createMboxSplitter } from "../../src/features/sources/importers/mail/mboxSplitter";
import { SLICE_BYTES } from "../../src/features/sources/importers/mail/sentMail";

globalThis.__benchFloor = async (file) => {
  const start = performance.now();
  let count = 0;
  const splitter = createMboxSplitter(() => count++);
  for (let at = 0; at < file.size; at += SLICE_BYTES) {
    splitter.push(new Uint8Array(await file.slice(at, at + SLICE_BYTES).arrayBuffer()));
  }
  splitter.end();
  return { ms: performance.now() - start, count };
};
