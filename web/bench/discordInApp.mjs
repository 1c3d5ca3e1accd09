// Imports a generated Discord package of 500,000 messages in 2,000 channels in the real app
// (support/importInRealApp.mjs). The floor: the same zip reader inflating every messages.json,
// one at a time, and `JSON.parse` of each, in the same page on the same File.
import { join } from "node:path";
import { generateDiscordPackage } from "./support/generateDiscordPackage.mjs";
import { benchImportInApp } from "./support/importInRealApp.mjs";
import { pageScript } from "./support/pageScript.mjs";

const MESSAGES = 500_000;
const CHANNELS = 2_000;

await benchImportInApp({
  async prepare(folder) {
    const input = join(folder, "package.zip");
    const size = await generateDiscordPackage(input, { messages: MESSAGES, channels: CHANNELS });
    return { input, what: `Discord package: ${MESSAGES} messages in ${CHANNELS} channels, ${(size / 1e6).toFixed(1)} MB zipped` };
  },
  chooser: "discord",
  success: "messages you sent came home",
  floorScript: await pageScript("discordFloor.mjs"),
  floor: "unzip + JSON.parse of every messages.json",
});
