import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { platformTexts, textPlatform, textsFor, type PlatformTexts, type TextPlatform } from "./platformTexts";
import { previewStatus } from "./platformStatus";
import { readyStatus } from "../testing/records";

// Every text as one string per line, the gated notice shown for one title.
function lines(texts: PlatformTexts): string[] {
  return Object.entries(texts).flatMap(([name, text]) => {
    if (typeof text === "function") return [`${name}: ${text("Discord")}`];
    if (typeof text === "object") return Object.entries(text).map(([part, value]) => `${name}.${part}: ${value}`);
    return [`${name}: ${text}`];
  });
}

describe("which words a status gets", () => {
  it.each([
    ["the Windows build", readyStatus({ os: "windows", windows: true }), "windows"],
    ["the Linux build", readyStatus(), "linux"],
    ["the Linux build, key file", readyStatus({ encryptionMode: "linux_user_key_xchacha20poly1305" }), "linux"],
    ["the Linux build, login keyring", readyStatus({ encryptionMode: "linux_login_keyring_xchacha20poly1305" }), "linuxKeyring"],
    [
      "a preview that names the keyring",
      { ...previewStatus(), encryptionMode: "linux_login_keyring_xchacha20poly1305" },
      "preview",
    ],
    ["the Linux build without a model", { ...readyStatus(), sidecarFound: false, modelConfigured: false }, "linux"],
    ["the browser preview", previewStatus(), "preview"],
    ["a start-up that got no status", null, "preview"],
  ] as const)("%s: %s", (_name, status, platform) => {
    expect(textPlatform(status)).toBe(platform);
    expect(textsFor(status)).toBe(platformTexts(platform as TextPlatform));
  });
});

// The Windows build says exactly what the product has always said: nothing on this machine
// runs that build, so this is where a slip would be seen.
const windowsLines = [
  "documentTitle: Halvora Local · Windows companion",
  "documentDescription: Halvora Local is a private, on-device Lioro companion for Windows.",
  "brandTagline: Windows companion",
  "privacyCard.title: Protected by Windows",
  "privacyCard.detail: Current-user DPAPI vault",
  "encryptionDetail: Windows DPAPI, current user.",
  "greeting: Hi, love. This is your Windows sanctuary. I’ll use only sources you invite, and every local-model reply stays on this PC.",
  "gatedNotice: Discord is scaffolded but stays gated until the Windows-specific reader passes privacy tests on your PC.",
  "vaultForgotten: The encrypted Windows vault was removed.",
  "forgetAllBody: This removes every imported source, local document, and person reference stored by the Windows companion.",
  "exportRetention: Only bounded user-authored text is retained in the Windows vault. The original export is never copied. For people you add, only the name you give and monthly counts of your messages that mention them are kept.",
  "discordRetention: Only bounded text you sent is retained in the Windows vault. The original package is never copied. For people you add, only the name you give, monthly counts of what you sent them and a keyed stand-in for the conversation, meaningless outside your vault, are kept.",
  "readinessHeading: Windows release readiness",
  "readinessBuild: MSVC, WebView2, and NSIS checked in Windows CI.",
  "readinessVault: DPAPI round-trip and forget behavior checked in CI.",
  "readinessInstaller: NSIS update-in-place and Authenticode signing.",
];

const linuxLines = [
  "documentTitle: Halvora Local · Desktop companion",
  "documentDescription: Halvora Local is a private, on-device Lioro companion for the desktop.",
  "brandTagline: Desktop companion",
  "privacyCard.title: Protected on this PC",
  "privacyCard.detail: Key file only your account can read",
  "encryptionDetail: Sealed with a key file only your account can read.",
  "greeting: Hi, love. This is your desktop sanctuary. I’ll use only sources you invite, and every local-model reply stays on this PC.",
  "gatedNotice: Discord is scaffolded but stays gated until the Linux-specific reader passes privacy tests on your PC.",
  "vaultForgotten: The encrypted local vault was removed.",
  "forgetAllBody: This removes every imported source, local document, and person reference stored by the desktop companion.",
  "exportRetention: Only bounded user-authored text is retained in the local vault. The original export is never copied. For people you add, only the name you give and monthly counts of your messages that mention them are kept.",
  "discordRetention: Only bounded text you sent is retained in the local vault. The original package is never copied. For people you add, only the name you give, monthly counts of what you sent them and a keyed stand-in for the conversation, meaningless outside your vault, are kept.",
  "readinessHeading: Linux release readiness",
  "readinessBuild: GTK 4 + WebKitGTK build checked in Linux CI.",
  "readinessVault: libsodium seal round-trip and forget behavior checked in CI.",
  "readinessInstaller: Debian package install and update-in-place.",
];

// With the vault key in the login keyring only the two texts about its protection differ.
const linuxKeyringLines = linuxLines.map((line) =>
  line.startsWith("privacyCard.title")
    ? "privacyCard.title: Protected by your login"
    : line.startsWith("privacyCard.detail")
      ? "privacyCard.detail: Sealed in your login keyring"
      : line.startsWith("encryptionDetail")
        ? "encryptionDetail: Sealed in your login keyring, unlocked by your login password."
        : line,
);

// The preview keeps the Windows words, except that it cannot protect a vault at all.
const previewLines = windowsLines.map((line) =>
  line.startsWith("privacyCard.title")
    ? "privacyCard.title: Browser preview"
    : line.startsWith("privacyCard.detail")
      ? "privacyCard.detail: Persistence waits for the native app"
      : line.startsWith("encryptionDetail")
        ? "encryptionDetail: Enabled in the native PC app."
        : line,
);

describe("the platform texts", () => {
  it.each([
    ["windows", windowsLines],
    ["linux", linuxLines],
    ["linuxKeyring", linuxKeyringLines],
    ["preview", previewLines],
  ] as const)("%s, line by line", (platform, expected) => {
    expect(lines(platformTexts(platform))).toEqual(expected);
  });

  // The page document is the same file on every platform; it carries the Windows words until
  // the status is known.
  it("agree with the page document's own title and description", () => {
    const page = readFileSync(path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../index.html"), "utf8");
    const windows = platformTexts("windows");
    expect(page).toContain(`<title>${windows.documentTitle}</title>`);
    expect(page).toContain(`<meta name="description" content="${windows.documentDescription}" />`);
  });
});
