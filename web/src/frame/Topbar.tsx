import { WandSparkles, WifiOff, X } from "lucide-react";
import { screenHeadingId } from "./FocusLanding";
import { usePageActions, usePageFields } from "../store/pageContext";
import { viewLabel } from "./views";

export function Topbar() {
  const { view, sampleView } = usePageFields("view", "sampleView");
  const actions = usePageActions();
  return (
    <header className="topbar">
      <div>
        <span className="eyebrow">Private by architecture</span>
        <h1 id={screenHeadingId} tabIndex={-1}>
          {viewLabel(view)}
        </h1>
      </div>
      <div className="topbar-actions">
        {sampleView && (
          <button type="button" className="sample-pill" onClick={actions.hideSampleView}>
            <WandSparkles size={13} aria-hidden="true" />
            Sample view
            <X size={13} className="pill-close" aria-hidden="true" />
          </button>
        )}
        <span className="offline-pill">
          <WifiOff size={13} aria-hidden="true" />
          Local-only inference
        </span>
      </div>
    </header>
  );
}
