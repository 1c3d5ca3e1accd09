// The only texts that change with the platform: what protects the vault on this machine.

import type { PlatformStatus } from "../core/platformStatus";

type Platform = "windows" | "native" | "preview";

function platformOf(status: PlatformStatus | null): Platform {
  if (status?.windows === true) return "windows";
  if (status?.persistenceAvailable === true) return "native";
  return "preview";
}

const privacyCards: Record<Platform, { title: string; detail: string }> = {
  windows: { title: "Protected by Windows", detail: "Current-user DPAPI vault" },
  native: { title: "Protected on this PC", detail: "Current-user sealed vault" },
  preview: { title: "Browser preview", detail: "Persistence waits for the native app" },
};

const encryptionDetails: Record<Platform, string> = {
  windows: "Windows DPAPI, current user.",
  native: "Sealed with a key only your account can read.",
  preview: "Enabled in the native PC app.",
};

export function privacyCardText(status: PlatformStatus | null): { title: string; detail: string } {
  return privacyCards[platformOf(status)];
}

export function encryptionDetail(status: PlatformStatus | null): string {
  return encryptionDetails[platformOf(status)];
}
