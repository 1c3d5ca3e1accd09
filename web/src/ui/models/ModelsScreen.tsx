import { HardDrive } from "lucide-react";
import { isModelReady, type PlatformStatus } from "../../core/platformStatus";
import { usePageState } from "../pageContext";
import { modelLanes } from "./modelLanes";

function runtimeName(status: PlatformStatus | null): string {
  return status?.runtimeProvider === "ollama_loopback" ? "Ollama localhost" : "bundled llama.cpp";
}

export function ModelsScreen() {
  const { status } = usePageState();
  const ready = isModelReady(status);
  const modelName = status?.modelName ?? null;
  const checklist = [
    { title: "Native build", text: "MSVC, WebView2, and NSIS checked in Windows CI." },
    { title: "Private vault", text: "DPAPI round-trip and forget behavior checked in CI." },
    {
      title: "Local model",
      text: ready ? `Ready through ${runtimeName(status)}.` : "Install or select an approved model.",
    },
    { title: "Installer", text: "NSIS update-in-place and Authenticode signing." },
  ];

  return (
    <div className="page-stack">
      <div className="page-intro model-intro">
        <div>
          <span className="eyebrow">Private intelligence</span>
          <h2>A model that lives here.</h2>
          <p>
            Lioro uses an approved model already installed on this PC and keeps the app-side connection fixed to
            localhost.
          </p>
        </div>
        <div className="runtime-card" role="status">
          <span className={ready ? "runtime-dot ready" : "runtime-dot"} aria-hidden="true" />
          <span>
            <strong>{ready ? "Local Lioro ready" : "Runtime not installed"}</strong>
            <span>{modelName ?? "No approved local model yet"}</span>
          </span>
        </div>
      </div>

      <div className="model-grid">
        {modelLanes.map((lane, index) => (
          <article key={lane.id} className={`model-card ${lane.accent}`} aria-labelledby={`lane-${index}`}>
            <span className="model-number" aria-hidden="true">
              {String(index + 1).padStart(2, "0")}
            </span>
            <div className="model-badges">
              <span>{lane.size}</span>
              {index === 0 && <span className="recommended">Start here</span>}
            </div>
            <h3 id={`lane-${index}`}>{lane.name}</h3>
            <span className="model-fit">{lane.fit}</span>
            <p>{lane.detail}</p>
            <div className="model-action">
              <span>
                <HardDrive size={13} aria-hidden="true" />
                Local model
              </span>
              <button type="button" disabled>
                {modelName === lane.id ? "Active" : "Available lane"}
              </button>
            </div>
          </article>
        ))}
      </div>

      <section className="pc-checklist" aria-labelledby="checklist-heading">
        <div>
          <span className="eyebrow">Windows release readiness</span>
          <h2 id="checklist-heading">Four honest gates</h2>
        </div>
        <ol>
          {checklist.map((item, index) => (
            <li key={item.title}>
              <span className="check-number" aria-hidden="true">
                {index + 1}
              </span>
              <span>
                <strong>{item.title}</strong>
                <span>{item.text}</span>
              </span>
            </li>
          ))}
        </ol>
      </section>
    </div>
  );
}
