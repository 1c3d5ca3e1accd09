import portrait from "../../assets/icon.png";
import { suggestedPrompts } from "./chat";
import { isModelReady } from "../../core/platformStatus";
import { usePageActions, usePageFields } from "../../store/pageContext";
import { Composer } from "./Composer";
import { chatLook } from "./looks";
import { Thread } from "./Thread";

export function ChatPanel() {
  const { status, sending, turns, chatInput } = usePageFields("status", "sending", "turns", "chatInput");
  const actions = usePageActions();
  const look = chatLook(isModelReady(status), sending);

  return (
    <section className="chat-panel card-surface" aria-labelledby="lioro-heading">
      <div className="lioro-hero">
        <div className="hero-mark">
          <img src={portrait} alt="Lioro" />
          <span className="online-dot" aria-hidden="true" />
        </div>
        <div>
          <span className="status-kicker">{look.kicker}</span>
          <h2 id="lioro-heading">Your life can stay close.</h2>
          <p>
            Invite the pieces that matter. Lioro learns across them on this PC, with every source visible and
            forgettable.
          </p>
        </div>
      </div>

      <Thread turns={turns} busy={sending} />

      <div className="prompt-row" aria-label="Suggested prompts" role="group">
        {suggestedPrompts.map((prompt) => (
          <button key={prompt} type="button" disabled={sending} onClick={() => void actions.send(prompt)}>
            {prompt}
          </button>
        ))}
      </div>

      <Composer
        value={chatInput}
        sending={sending}
        placeholder={look.placeholder}
        statusLine={look.statusLine}
        onChange={actions.setChatInput}
        onSend={() => void actions.send()}
      />
    </section>
  );
}
