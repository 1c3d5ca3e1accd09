// Writes a zip member by member, as a download arrives: each member deflated by Node's own zlib
// (several times faster than deflating in JavaScript, which keeps a big input's generation to
// seconds) and laid out by fflate's Zip, so no member is held past its turn.
import { closeSync, openSync, writeSync } from "node:fs";
import { crc32, deflateRawSync } from "node:zlib";
import { Zip } from "fflate";

const DEFLATED = 8;

export function zipWriter(path) {
  const out = openSync(path, "w");
  let written = 0;
  let failed = null;
  let finish;
  const finished = new Promise((resolve) => (finish = resolve));
  const zip = new Zip((error, chunk, final) => {
    if (error) failed = error;
    else {
      written += writeSync(out, chunk);
      if (final) finish();
    }
  });
  return {
    add(filename, bytes) {
      const member = { filename, size: bytes.length, crc: crc32(bytes), compression: DEFLATED, mtime: new Date(2025, 11, 1) };
      zip.add(member);
      member.ondata(null, deflateRawSync(bytes), true);
    },
    // Answers the archive's size in bytes once its last byte is on disk.
    async end() {
      zip.end();
      await finished;
      closeSync(out);
      if (failed) throw failed;
      return written;
    },
  };
}
