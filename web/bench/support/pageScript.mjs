// A floor that must run the app's own code (its zip reader, its SQLite build) in the app's page:
// the module bundled and minified into one script, as the app's build ships it, and handed to
// the page through WebDriver.
import { build } from "rolldown";

export async function pageScript(entry) {
  const { output } = await build({
    input: new URL(entry, import.meta.url).pathname,
    platform: "browser",
    write: false,
    logLevel: "silent",
    output: { format: "iife", minify: true },
  });
  return output[0].code;
}
