// The companion screen's three looks: model not ready, ready, and ready while a reply is pending.
export interface ChatLook {
  kicker: string;
  placeholder: string;
  statusLine: string;
}

export function chatLook(modelReady: boolean, sending: boolean): ChatLook {
  if (!modelReady) {
    return {
      kicker: "Private shell ready",
      placeholder: "Preview the private chat shell…",
      statusLine: "No model response yet",
    };
  }
  return {
    kicker: "Local model ready",
    placeholder: "Talk to private Lioro…",
    statusLine: sending ? "Lioro is thinking locally…" : "Local model only",
  };
}
