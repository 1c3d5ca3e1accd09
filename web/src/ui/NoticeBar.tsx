import { ShieldCheck, Sparkles, X } from "lucide-react";
import type { NoticeTone } from "../core/page/pageStore";
import { usePageActions, usePageSelector } from "./pageContext";

const toneIcons: Record<NoticeTone, typeof X> = { safe: ShieldCheck, warm: Sparkles, error: X };

export function NoticeBar() {
  const notice = usePageSelector((state) => state.notice);
  const actions = usePageActions();
  if (!notice) return null;
  const Icon = toneIcons[notice.tone];
  return (
    <div className="notice-region">
      <div key={notice.id} className={`notice ${notice.tone}`} role={notice.tone === "error" ? "alert" : "status"}>
        <Icon size={16} aria-hidden="true" />
        <p>{notice.text}</p>
        <button type="button" className="notice-close" aria-label="Dismiss" onClick={actions.dismissNotice}>
          <X size={14} aria-hidden="true" />
        </button>
      </div>
    </div>
  );
}
