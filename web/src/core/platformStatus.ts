// What the back end says about the PC it runs on. The page keeps the record as it came and
// reads only a few members of it.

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
