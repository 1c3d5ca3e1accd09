import { Trash2 } from "lucide-react";
import { useEffect, useId, useRef, useState, type MouseEvent } from "react";
import "./dialog.css";

interface ConfirmDialogProps {
  title: string;
  body: string;
  action: string;
  // True while the confirmed work runs elsewhere; the dialog then cannot be dismissed.
  busy?: boolean;
  onCancel(): void;
  onConfirm(): Promise<void> | void;
}

const focusable = "button:not(:disabled), [href], input:not(:disabled), textarea:not(:disabled), [tabindex]:not([tabindex='-1'])";

export function ConfirmDialog({ title, body, action, busy = false, onCancel, onConfirm }: ConfirmDialogProps) {
  const dialog = useRef<HTMLDivElement>(null);
  const cancel = useRef<HTMLButtonElement>(null);
  const [confirming, setConfirming] = useState(false);
  const locked = busy || confirming;
  const titleId = useId();
  const bodyId = useId();

  // Focus starts on the safe choice and returns to where it was when the dialog goes.
  useEffect(() => {
    const before = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    cancel.current?.focus();
    return () => {
      if (before?.isConnected) before.focus();
    };
  }, []);

  // Listening on the document keeps Escape and Tab working even when a click has moved focus
  // off the dialog onto its backdrop.
  useEffect(() => {
    function onKeyDown(event: KeyboardEvent) {
      if (event.key === "Escape") {
        event.preventDefault();
        if (!locked) onCancel();
        return;
      }
      if (event.key !== "Tab" || !dialog.current) return;
      const items = Array.from(dialog.current.querySelectorAll<HTMLElement>(focusable));
      if (items.length === 0) {
        event.preventDefault();
        dialog.current.focus();
        return;
      }
      const first = items[0];
      const last = items[items.length - 1];
      const inside = dialog.current.contains(document.activeElement);
      if (event.shiftKey && (document.activeElement === first || !inside)) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (document.activeElement === last || !inside)) {
        event.preventDefault();
        first.focus();
      }
    }
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [locked, onCancel]);

  function onBackdrop(event: MouseEvent<HTMLDivElement>) {
    if (event.target === event.currentTarget && !locked) onCancel();
  }

  async function confirm() {
    if (locked) return;
    setConfirming(true);
    try {
      await onConfirm();
    } finally {
      // The dialog is usually gone by now; a dialog that stays must become usable again.
      if (dialog.current) setConfirming(false);
    }
  }

  return (
    <div className="dialog-backdrop" onMouseDown={onBackdrop}>
      <div
        ref={dialog}
        className="confirm-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={bodyId}
        aria-busy={locked}
        tabIndex={-1}
      >
        <span className="dialog-icon" aria-hidden="true">
          <Trash2 size={19} />
        </span>
        <h2 id={titleId}>{title}</h2>
        <p id={bodyId}>{body}</p>
        <div className="dialog-actions">
          <button ref={cancel} type="button" className="cancel" disabled={locked} onClick={onCancel}>
            Keep it
          </button>
          <button type="button" className="danger" disabled={locked} onClick={() => void confirm()}>
            {action}
          </button>
        </div>
      </div>
    </div>
  );
}
