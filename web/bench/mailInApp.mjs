// Imports a generated Takeout-shaped mbox of 2 GB and 200,000 messages in the real app
// (support/importInRealApp.mjs). The floor: the same page reading every 4 MiB slice of the same
// File and splitting it into messages with the import's own splitter.
import { join } from "node:path";
import { benchImportInApp } from "./support/importInRealApp.mjs";
import { pageScript } from "./support/pageScript.mjs";
import { writeTakeoutMbox } from "./support/takeoutMbox.mjs";

const BYTES = Number(process.env.HALVORA_BENCH_MBOX_BYTES ?? 2e9);
const MESSAGES = 200_000;

await benchImportInApp({
  async prepare(folder) {
    const input = join(folder, "All mail Including Spam and Trash.mbox");
    const written = writeTakeoutMbox(input, { bytes: BYTES, messages: MESSAGES });
    return { input, what: `Takeout mbox: ${MESSAGES} messages, ${((written?.bytes ?? BYTES) / 1e9).toFixed(2)} GB` };
  },
  chooser: "mail",
  success: "mails you sent were read",
  floorScript: await pageScript("mailFloor.mjs"),
  floor: "every 4 MiB slice read and split into messages",
  aim: 1.5,
  memoryAim: "≤ 400 MiB",
});
