import { Component, type ReactNode } from "react";
import { CLIENT_TEXTS } from "../core/client";

// A stored vault may carry fields of any form; should one of them still trip a screen, only that
// screen gives way, and the frame (navigation, "Forget local vault") stays usable.
export class ScreenBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  render() {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="empty-page" role="alert">
        <p>{CLIENT_TEXTS.snag}</p>
      </div>
    );
  }
}
