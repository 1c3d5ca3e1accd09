import { ShieldCheck } from "lucide-react";
import { usePageSelector } from "../../store/pageContext";
import { SourceCard } from "./SourceCard";
import { textPlatform } from "../../core/platformTexts";
import { catalogueFor } from "./sourceCatalogue";
import "./sources.css";

export function ContextScreen() {
  const vault = usePageSelector((state) => state.vault);
  const platform = usePageSelector((state) => textPlatform(state.status));
  return (
    <div className="page-stack">
      <div className="page-intro sources-intro">
        <div>
          <span className="eyebrow">One door at a time</span>
          <h2>Nothing follows you in.</h2>
          <p>
            Each source has its own invitation, receipt, pause, and way home. Selecting a file never grants broader
            computer access.
          </p>
        </div>
        <div className="boundary-badge">
          <ShieldCheck size={20} aria-hidden="true" />
          <span>
            <strong>Local means local</strong>
            <span>No source can enter a remote Lioro prompt.</span>
          </span>
        </div>
      </div>
      <div className="source-grid">
        {catalogueFor(platform).map((entry) => (
          <SourceCard
            key={entry.kind}
            entry={entry}
            receipts={[entry.kind, ...(entry.alsoKinds ?? [])].flatMap((kind) => vault.sources.filter((source) => source.kind === kind))}
          />
        ))}
      </div>
    </div>
  );
}
