// What Node.js runs of the page's people finder: the readers of the import worker, which hand
// their finders every message, and the count of a typed name.
export { importExportFiles } from "../../src/features/sources/importers/exportImport";
export { importDiscordFiles } from "../../src/features/sources/importers/discordImport";
export { mentionsOf } from "../../src/core/peopleFinder/mentions";
export { listZipMembers } from "../../src/features/sources/importers/zipArchive";
export { createChatFinder } from "../../src/core/peopleFinder/chatFinder";
export { loadEnglishNames } from "../../src/core/peopleFinder/englishNames";
export { wordKey } from "../../src/core/peopleFinder/nameWords";
