import { useEffect, useRef } from "react";
import portrait from "../../assets/icon.png";
import type { Turn } from "./chatSlice";

export function Thread({ turns, busy }: { turns: readonly Turn[]; busy: boolean }) {
  const thread = useRef<HTMLDivElement>(null);
  const newest = turns[turns.length - 1]?.id;

  // Keep the newest turn in sight; only the thread scrolls, never the workspace around it.
  useEffect(() => {
    const element = thread.current;
    if (element) element.scrollTop = element.scrollHeight;
  }, [newest]);

  return (
    // A Tab stop of its own, so the history can be scrolled by keyboard in every engine.
    <div
      className="chat-thread"
      ref={thread}
      role="log"
      aria-live="polite"
      aria-busy={busy}
      aria-label="Conversation"
      tabIndex={0}
    >
      {turns.map((turn) =>
        turn.role === "lioro" ? (
          <article key={turn.id} className="turn lioro">
            <span className="turn-label">
              <img src={portrait} alt="" />
              Lioro · on this PC
            </span>
            <p>{turn.text}</p>
          </article>
        ) : (
          <article key={turn.id} className="turn user">
            <span className="turn-label">You</span>
            <p>{turn.text}</p>
          </article>
        ),
      )}
    </div>
  );
}
