import { ChevronRight, FolderHeart, Lock, Trash2, WifiOff } from "lucide-react";
import { isModelReady } from "../../core/platformStatus";
import { groupedNumber } from "../../core/format";
import { usePageActions, usePageFields } from "../../store/pageContext";
import { textsFor } from "../../core/platformTexts";

export function TodayPanel() {
  const { vault, status } = usePageFields("vault", "status");
  const actions = usePageActions();
  const connected = vault.sources.filter((source) => source.state === "connected").length;
  const metrics = [
    { value: connected, label: "sources invited" },
    { value: vault.documents.length, label: "local records" },
    { value: vault.people.length, label: "people linked" },
    { value: isModelReady(status) ? 1 : 0, label: "models ready" },
  ];
  const trust = [
    {
      Icon: WifiOff,
      title: "No cloud inference",
      detail: "The UI blocks remote connections; inference uses fixed localhost only.",
    },
    { Icon: Lock, title: "One-user encryption", detail: textsFor(status).encryptionDetail },
    { Icon: Trash2, title: "Every source forgets", detail: "Receipts and derived records leave together." },
  ];

  return (
    <aside className="today-panel card-surface" aria-labelledby="today-heading">
      <div className="panel-heading">
        <span className="eyebrow">This little world</span>
        <h2 id="today-heading">At a glance</h2>
      </div>

      <div className="metric-grid">
        {metrics.map((metric) => (
          <div className="metric" key={metric.label}>
            <strong>{groupedNumber(metric.value)}</strong>
            <span>{metric.label}</span>
          </div>
        ))}
      </div>

      <div className="next-card">
        <span className="next-icon" aria-hidden="true">
          <FolderHeart size={17} />
        </span>
        <span className="eyebrow">Best next step</span>
        <h3>{connected === 0 ? "Invite your first source" : "Bring one more source home"}</h3>
        <p>Start with your ChatGPT export. Lioro keeps only bounded text you authored.</p>
        <button type="button" className="primary-card-action" onClick={() => actions.setView("sources")}>
          Open Context
          <ChevronRight size={14} aria-hidden="true" />
        </button>
      </div>

      <ul className="trust-list">
        {trust.map(({ Icon, title, detail }) => (
          <li className="trust-row" key={title}>
            <Icon size={15} aria-hidden="true" />
            <span>
              <strong>{title}</strong>
              <span>{detail}</span>
            </span>
          </li>
        ))}
      </ul>
    </aside>
  );
}
