import { HardDrive } from "lucide-react";
import { isModelReady, type PlatformStatus } from "../../core/platformStatus";
import { textsFor } from "../../core/platformTexts";
import { usePageSelector } from "../../store/pageContext";
import { ModelGuide } from "./ModelGuide";
import { modelLanes } from "./modelLanes";
import "./models.css";

function runtimeName(status: PlatformStatus | null): string {
  return status?.runtimeProvider === "ollama_loopback" ? "Ollama localhost" : "bundled llama.cpp";
}

export function ModelsScreen() {
  const status = usePageSelector((state) => state.status);
  const ready = isModelReady(status);
  const modelName = status?.modelName ?? null;
  const texts = textsFor(status);
  const checklist = [
    { title: "Native build", text: texts.readinessBuild },
    { title: "Private vault", text: texts.readinessVault },
    {
      title: "Local model",
      text: ready ? `Ready through ${runtimeName(status)}.` : "Install or select an approved model.",
    },
    { title: "Installer", text: texts.readinessInstaller },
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

      <ModelGuide ready={ready} />

      <div className="model-grid">
        {modelLanes.map((lane, index) => {
          // The lanes never change the model. Only the one the back end chose keeps the look of
          // a control; the others are descriptions and must not invite a click.
          const inUse = modelName === lane.id;
          return (
            <article
              key={lane.id}
              className={`model-card ${lane.accent}${inUse ? " in-use" : ""}`}
              aria-labelledby={`lane-${index}`}
            >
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
                {inUse ? (
                  <button type="button" className="lane-state" disabled>
                    Active
                  </button>
                ) : (
                  <span className="lane-state">Available lane</span>
                )}
              </div>
            </article>
          );
        })}
      </div>

      <section className="pc-checklist card-surface" aria-labelledby="checklist-heading">
        <div>
          <span className="eyebrow">{texts.readinessHeading}</span>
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
