import { ShieldCheck, Sparkles, X } from "lucide-react";
import type { NoticeTone } from "../store/kernel";
import { usePageActions, usePageSelector } from "../store/pageContext";

const toneIcons: Record<NoticeTone, typeof X> = { safe: ShieldCheck, warm: Sparkles, error: X };

// Screen readers speak a live region reliably only when it was in the page before its text
// changed, so the one region for notices is always there, unseen, and the notice that is seen
// stays quiet beside it. Each notice is a new node inside it, so a notice that repeats the last
// one's text is spoken again.
export function NoticeBar() {
  const notice = usePageSelector((state) => state.notice);
  const actions = usePageActions();
  const Icon = notice ? toneIcons[notice.tone] : null;
  return (
    <>
      <div className="visually-hidden" role="status" aria-live="polite" data-notice-live="">
        {notice && <span key={notice.id}>{notice.text}</span>}
      </div>
      {notice && Icon && (
        <div className="notice-region">
          <div key={notice.id} className={`notice ${notice.tone}`}>
            <Icon size={16} aria-hidden="true" />
            <p aria-hidden="true">{notice.text}</p>
            <button type="button" className="notice-close" aria-label="Dismiss" onClick={actions.dismissNotice}>
              <X size={14} aria-hidden="true" />
            </button>
          </div>
        </div>
      )}
    </>
  );
}
