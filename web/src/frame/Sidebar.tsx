import { ShieldCheck, Trash2 } from "lucide-react";
import portrait from "../assets/icon.png";
import { groupedNumber } from "../core/format";
import { usePageActions, usePageFields } from "../store/pageContext";
import { textsFor } from "../core/platformTexts";
import { views } from "./views";

export function Sidebar() {
  const { view, vault, status } = usePageFields("view", "vault", "status");
  const actions = usePageActions();
  const connected = vault.sources.filter((source) => source.state === "connected").length;
  const texts = textsFor(status);

  return (
    <aside className="sidebar">
      {/* The name holds what the button shows, words apart as read aloud, so that voice control
          can press it by that. */}
      <button
        type="button"
        className="brand"
        aria-label={`halv·ora local, ${texts.brandTagline}: open Lioro`}
        onClick={() => actions.setView("lioro")}
      >
        <img src={portrait} alt="" />
        <span>
          <strong>halv·ora local</strong> <small>{texts.brandTagline}</small>
        </span>
      </button>

      <nav aria-label="Main navigation">
        {views.map(({ view: target, label, Icon }) => (
          <button
            key={target}
            type="button"
            className={target === view ? "nav-item active" : "nav-item"}
            aria-current={target === view ? "page" : undefined}
            onClick={() => actions.setView(target)}
          >
            <Icon size={19} strokeWidth={1.8} aria-hidden="true" />
            <span>{label}</span>
            {target === "sources" && connected > 0 && (
              <span className="badge" aria-label={`${groupedNumber(connected)} connected`}>
                {groupedNumber(connected)}
              </span>
            )}
          </button>
        ))}
      </nav>

      <div className="sidebar-bottom">
        <div className="privacy-card">
          <span className="privacy-icon" aria-hidden="true">
            <ShieldCheck size={17} />
          </span>
          <span>
            <strong>{texts.privacyCard.title}</strong>
            <span>{texts.privacyCard.detail}</span>
          </span>
        </div>
        <button type="button" className="quiet-danger" onClick={actions.openForgetAll}>
          <Trash2 size={14} aria-hidden="true" />
          Forget local vault
        </button>
      </div>
    </aside>
  );
}
