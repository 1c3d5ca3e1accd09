import { ArrowRight, Lock } from "lucide-react";
import type { KeyboardEvent } from "react";

interface ComposerProps {
  value: string;
  sending: boolean;
  placeholder: string;
  statusLine: string;
  onChange(text: string): void;
  onSend(): void;
}

export function Composer({ value, sending, placeholder, statusLine, onChange, onSend }: ComposerProps) {
  function onKeyDown(event: KeyboardEvent<HTMLTextAreaElement>) {
    // Enter while an input method is composing confirms the composition, not the message.
    if (event.key !== "Enter" || event.shiftKey || event.nativeEvent.isComposing) return;
    event.preventDefault();
    onSend();
  }

  return (
    <div className="composer">
      <div className="composer-box">
        <textarea
          rows={2}
          value={value}
          placeholder={placeholder}
          aria-label="Message Lioro"
          onChange={(event) => onChange(event.currentTarget.value)}
          onKeyDown={onKeyDown}
        />
        <button type="button" className="send-button" aria-label="Send" disabled={sending} onClick={onSend}>
          <ArrowRight size={17} aria-hidden="true" />
        </button>
      </div>
      <span className="composer-status">
        <Lock size={13} aria-hidden="true" />
        {statusLine}
      </span>
    </div>
  );
}
