import { afterEach, beforeEach } from "vitest";

// Months follow the process's time zone, so each case of the calling file runs in `zone` and the
// zone is put back after it.
export function inTimeZone(zone: string): void {
  let saved: string | undefined;
  beforeEach(() => {
    saved = process.env.TZ;
    process.env.TZ = zone;
  });
  afterEach(() => {
    if (saved === undefined) delete process.env.TZ;
    else process.env.TZ = saved;
  });
}
