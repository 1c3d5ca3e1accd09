// Small builders of vault records and statuses shared by the tests.
import {
  localPrivacy,
  type LocalDocument,
  type PersonRecord,
  type SourceReceipt,
  type VaultSnapshot,
} from "../core/snapshot";
import { previewStatus, type PlatformStatus } from "../core/platformStatus";

export function receipt(id: string, kind: string, extra: Partial<SourceReceipt> = {}): SourceReceipt {
  return {
    id,
    kind,
    title: kind,
    summary: "",
    state: "connected",
    recordCount: 1,
    documentCount: 1,
    connectedAt: "2025-01-01T00:00:00.000Z",
    privacy: localPrivacy(false, ""),
    ...extra,
  };
}

export function doc(id: string, sourceId: string, extra: Partial<LocalDocument> = {}): LocalDocument {
  return {
    id,
    sourceId,
    sourceKind: "chatgpt",
    title: `Title ${id}`,
    preview: `Preview ${id}`,
    body: `Body ${id}`,
    tags: ["local"],
    updatedAt: null,
    localOnly: true,
    ...extra,
  };
}

export function person(
  id: string,
  refs: Array<[kind: string, sourceId: string]>,
  userConfirmed = false,
): PersonRecord {
  return {
    id,
    displayName: id,
    role: "friend",
    confidence: 0.5,
    userConfirmed,
    references: refs.map(([sourceKind, sourceId]) => ({ sourceKind, sourceId, label: "", evidenceCount: 1 })),
    workingRead: "",
  };
}

export function snapshotOf(parts: Partial<VaultSnapshot> = {}): VaultSnapshot {
  return { schemaVersion: 1, updatedAt: "2025-01-01T00:00:00.000Z", sources: [], documents: [], people: [], ...parts };
}

// The record of the native app with a served Ollama model, changed where a test needs it.
export function readyStatus(changes: Partial<PlatformStatus> = {}): PlatformStatus {
  return {
    ...previewStatus(),
    os: "linux",
    persistenceAvailable: true,
    sidecarFound: true,
    modelConfigured: true,
    runtimeProvider: "ollama_loopback",
    modelName: "local-lioro-desktop:latest",
    ...changes,
  };
}
