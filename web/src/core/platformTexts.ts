// Every text of the page that names the platform, the Windows and the Linux wording side by
// side. The Windows build says exactly what the product has always said; on Linux the same
// sentence speaks of this platform instead. Texts that only say "PC" name no platform and
// stay the same everywhere. The browser preview keeps the Windows wording, apart from the
// two texts about the vault's protection, which it cannot offer. On Linux those two say which
// key protects the vault: the login keyring's, or the key file's where no keyring answers.

import type { PlatformStatus } from "./platformStatus";

export type TextPlatform = "windows" | "linux" | "linuxKeyring" | "preview";

// The Linux status's encryptionMode when the vault key is kept in the login keyring; with the
// key file it is "linux_user_key_xchacha20poly1305".
export const keyringEncryptionMode = "linux_login_keyring_xchacha20poly1305";

// Windows reports windows true; a native build elsewhere reports a vault it can keep, and on
// Linux which key keeps it; the browser preview, or a start-up that got no status, reports
// neither.
export function textPlatform(status: PlatformStatus | null): TextPlatform {
  if (status?.windows === true) return "windows";
  if (status?.persistenceAvailable === true)
    return status.encryptionMode === keyringEncryptionMode ? "linuxKeyring" : "linux";
  return "preview";
}

// `linuxKeyring` differs from `linux` only where it is given.
interface Wording<T> {
  windows: T;
  linux: T;
  linuxKeyring?: T;
  preview?: T;
}

const wordings = {
  documentTitle: {
    windows: "Halvora Local · Windows companion",
    linux: "Halvora Local · Desktop companion",
  },
  documentDescription: {
    windows: "Halvora Local is a private, on-device Lioro companion for Windows.",
    linux: "Halvora Local is a private, on-device Lioro companion for the desktop.",
  },
  brandTagline: {
    windows: "Windows companion",
    linux: "Desktop companion",
  },
  privacyCard: {
    windows: { title: "Protected by Windows", detail: "Current-user DPAPI vault" },
    linux: { title: "Protected on this PC", detail: "Key file only your account can read" },
    linuxKeyring: { title: "Protected by your login", detail: "Sealed in your login keyring" },
    preview: { title: "Browser preview", detail: "Persistence waits for the native app" },
  },
  encryptionDetail: {
    windows: "Windows DPAPI, current user.",
    linux: "Sealed with a key file only your account can read.",
    linuxKeyring: "Sealed in your login keyring, unlocked by your login password.",
    preview: "Enabled in the native PC app.",
  },
  greeting: {
    windows:
      "Hi, love. This is your Windows sanctuary. I’ll use only sources you invite, and every local-model reply stays on this PC.",
    linux:
      "Hi, love. This is your desktop sanctuary. I’ll use only sources you invite, and every local-model reply stays on this PC.",
  },
  gatedNotice: {
    windows: (title: string) =>
      `${title} is scaffolded but stays gated until the Windows-specific reader passes privacy tests on your PC.`,
    linux: (title: string) =>
      `${title} is scaffolded but stays gated until the Linux-specific reader passes privacy tests on your PC.`,
  },
  vaultForgotten: {
    windows: "The encrypted Windows vault was removed.",
    linux: "The encrypted local vault was removed.",
  },
  forgetAllBody: {
    windows: "This removes every imported source, local document, and person reference stored by the Windows companion.",
    linux: "This removes every imported source, local document, and person reference stored by the desktop companion.",
  },
  // Written into the export's receipt, so it is chosen when the import runs.
  exportRetention: {
    windows: "Only bounded user-authored text is retained in the Windows vault. The original export is never copied. For people you add, only the name you give and monthly counts of your messages that mention them are kept.",
    linux: "Only bounded user-authored text is retained in the local vault. The original export is never copied. For people you add, only the name you give and monthly counts of your messages that mention them are kept.",
  },
  discordRetention: {
    windows: "Only bounded text you sent is retained in the Windows vault. The original package is never copied. For people you add, only the name you give, monthly counts of what you sent them and a keyed stand-in for the conversation, meaningless outside your vault, are kept.",
    linux: "Only bounded text you sent is retained in the local vault. The original package is never copied. For people you add, only the name you give, monthly counts of what you sent them and a keyed stand-in for the conversation, meaningless outside your vault, are kept.",
  },
  readinessHeading: {
    windows: "Windows release readiness",
    linux: "Linux release readiness",
  },
  readinessBuild: {
    windows: "MSVC, WebView2, and NSIS checked in Windows CI.",
    linux: "GTK 4 + WebKitGTK build checked in Linux CI.",
  },
  readinessVault: {
    windows: "DPAPI round-trip and forget behavior checked in CI.",
    linux: "libsodium seal round-trip and forget behavior checked in CI.",
  },
  readinessInstaller: {
    windows: "NSIS update-in-place and Authenticode signing.",
    linux: "Debian package install and update-in-place.",
  },
} satisfies Record<string, Wording<unknown>>;

type Wordings = typeof wordings;
export type PlatformTexts = { [K in keyof Wordings]: Wordings[K]["windows"] };

function textsOf(platform: TextPlatform): PlatformTexts {
  const chosen = Object.entries(wordings).map(([name, wording]: [string, Wording<unknown>]) => [
    name,
    platform === "preview"
      ? (wording.preview ?? wording.windows)
      : platform === "linuxKeyring"
        ? (wording.linuxKeyring ?? wording.linux)
        : wording[platform],
  ]);
  return Object.fromEntries(chosen) as PlatformTexts;
}

const byPlatform: Record<TextPlatform, PlatformTexts> = {
  windows: textsOf("windows"),
  linux: textsOf("linux"),
  linuxKeyring: textsOf("linuxKeyring"),
  preview: textsOf("preview"),
};

export function platformTexts(platform: TextPlatform): PlatformTexts {
  return byPlatform[platform];
}

export function textsFor(status: PlatformStatus | null): PlatformTexts {
  return byPlatform[textPlatform(status)];
}
