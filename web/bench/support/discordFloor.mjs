// Runs in the app's page (see pageScript.mjs): the Discord import's floor. The same zip reader
// finds every messages.json and inflates it one member at a time, as the import does; each is
// decoded and given to JSON.parse, and nothing more.
import { listZipMembers, readZipMember } from "../../src/features/sources/importers/zipArchive";

const MESSAGES = /\/messages\.json$/i;

globalThis.__benchFloor = async (file) => {
  const start = performance.now();
  const decoder = new TextDecoder("utf-8");
  let count = 0;
  for (const member of await listZipMembers(file)) {
    if (MESSAGES.test(member.path)) count += JSON.parse(decoder.decode(await readZipMember(file, member, () => {}))).length;
  }
  return { ms: performance.now() - start, count };
};
