import { BookHeart, Globe, Image, Laptop, MessageCircleHeart, MessagesSquare, type LucideIcon } from "lucide-react";
import type { TextPlatform } from "../../core/platformTexts";

// What a card offers while nothing of its kind has been invited.
export type SourceAction = "export" | "discord" | "photos" | "history" | "mail" | "gated";

export interface CatalogueEntry {
  kind: string;
  Icon: LucideIcon;
  title: string;
  promise: string;
  retention: string;
  action: SourceAction;
  // Where to find what the card asks for, when that is not obvious.
  help?: string;
  // The kinds of the other receipts an import through this card gives, each forgotten alone.
  alsoKinds?: readonly string[];
  // What the card is on the desktop, where it differs from the Windows app.
  onDesktop?: Partial<Pick<CatalogueEntry, "promise" | "retention" | "action">>;
}

export const sourceCatalogue: readonly CatalogueEntry[] = [
  {
    kind: "chatgpt",
    Icon: MessagesSquare,
    title: "Private ChatGPT",
    promise: "Find the conversations.json export you choose and keep only bounded user-authored text.",
    retention: "Assistant, tool, and system messages stay out of the retained vault. For people you add, only the name you give and monthly counts of your messages that mention them are kept.",
    action: "export",
  },
  {
    kind: "discord",
    Icon: MessageCircleHeart,
    title: "Discord",
    promise: "Index sent-side messages from an export after Lioro can identify your account safely.",
    retention: "Incoming messages, attachments, links, and identifiers stay out. For people you add, only the name you give, monthly counts of what you sent them and a keyed stand-in for the conversation, meaningless outside your vault, are kept.",
    action: "discord",
    // An unzipped package cannot be offered: the engine hands a folder's files to the page
    // without their paths inside it, and the reader tells channels apart by those paths.
    help: "Choose package.zip as Discord sent it; an unzipped copy of it cannot be read here.",
  },
  {
    kind: "browser_rhythm",
    Icon: Globe,
    title: "Web rhythm",
    promise: "Reduce Edge, Chrome, Brave, and Firefox history to domain-level rhythm.",
    retention: "No full URLs, page titles, searches, or private-window activity.",
    action: "history",
    help:
      "Find History in ~/.config/<browser>/Default, places.sqlite in ~/.mozilla/firefox; Ctrl+H shows hidden folders.",
  },
  {
    kind: "photos",
    Icon: Image,
    title: "Photo rhythm",
    promise: "Choose a folder and turn selected image metadata into month-level rhythm.",
    retention: "No pixels, faces, locations, albums, paths, or filenames.",
    action: "photos",
  },
  {
    kind: "email",
    Icon: BookHeart,
    title: "Email & calendar",
    promise: "A purpose-bound Microsoft or Google connection comes after the private core beta.",
    retention: "Separate consent, receipt, pause, and forget controls are required.",
    action: "gated",
    alsoKinds: ["calendar", "contacts"],
    // On the desktop, mail and calendars are already on the disk or one export away; the page
    // reaches no network, so no account is ever connected.
    onDesktop: {
      promise: "Read mail you sent, calendars and address books on this computer: mbox, Maildir, .ics, .vcf.",
      retention: "Only your own sent words and monthly counts. No received mail, subjects, addresses or event details.",
      action: "mail",
    },
  },
  {
    kind: "activity",
    Icon: Laptop,
    title: "App rhythm",
    promise: "Optionally learn broad foreground-app duration while Lioro Local is running.",
    retention: "No window titles, keystrokes, screenshots, or clipboard data.",
    action: "gated",
  },
];

// The cards as this platform shows them: the browser preview keeps the Windows app's cards.
export function catalogueFor(platform: TextPlatform): readonly CatalogueEntry[] {
  if (platform !== "linux" && platform !== "linuxKeyring") return sourceCatalogue;
  return sourceCatalogue.map((entry) => (entry.onDesktop ? { ...entry, ...entry.onDesktop } : entry));
}
