// What the back end says about the PC it runs on, read member by member as it arrives.

export type RuntimeProvider = "ollama_loopback" | "bundled_llama_cpp" | "unavailable";

export interface PlatformStatus {
  os: string;
  windows: boolean;
  persistenceAvailable: boolean;
  encryptionMode: string;
  networkAccess: string;
  sidecarFound: boolean;
  modelConfigured: boolean;
  runtimeProvider: RuntimeProvider | string;
  modelName: string | null;
}

// Returned in place of the real record when the page runs in an ordinary browser.
export function previewStatus(): PlatformStatus {
  return {
    os: "browser-preview",
    windows: false,
    persistenceAvailable: false,
    encryptionMode: "development_ephemeral",
    networkAccess: "blocked_by_app_policy",
    sidecarFound: false,
    modelConfigured: false,
    runtimeProvider: "unavailable",
    modelName: null,
  };
}

export function isModelReady(status: PlatformStatus | null): boolean {
  return status !== null && status.sidecarFound === true && status.modelConfigured === true;
}

// The host's answer read field by field at the page's edge, as the vault's snapshot is: a member
// of the wrong type reads as empty, false or absent, so no screen meets a shape it did not expect.
export function restorePlatformStatus(answer: unknown): PlatformStatus {
  const record: Record<string, unknown> = typeof answer === "object" && answer !== null ? { ...answer } : {};
  const text = (value: unknown) => (typeof value === "string" ? value : "");
  return {
    os: text(record.os),
    windows: record.windows === true,
    persistenceAvailable: record.persistenceAvailable === true,
    encryptionMode: text(record.encryptionMode),
    networkAccess: text(record.networkAccess),
    sidecarFound: record.sidecarFound === true,
    modelConfigured: record.modelConfigured === true,
    runtimeProvider: text(record.runtimeProvider),
    modelName: typeof record.modelName === "string" ? record.modelName : null,
  };
}
