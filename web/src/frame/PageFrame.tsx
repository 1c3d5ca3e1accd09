import { useLayoutEffect, useRef, useState } from "react";
import { ChatScreen } from "../features/chat/ChatScreen";
import { Choosers } from "./Choosers";
import { ConnectionsScreen } from "../features/people/ConnectionsScreen";
import { ContextScreen } from "../features/sources/ContextScreen";
import { ForgetDialogs } from "../features/sources/ForgetDialogs";
import { FocusLanding, screenHeadingId } from "./FocusLanding";
import { ModelsScreen } from "../features/models/ModelsScreen";
import { NoticeBar } from "./NoticeBar";
import { ScreenBoundary } from "./ScreenBoundary";
import { Sidebar } from "./Sidebar";
import { Topbar } from "./Topbar";
import { usePageFields } from "../store/pageContext";
import type { View } from "../store/kernel";

const screens: Record<View, () => React.JSX.Element> = {
  lioro: ChatScreen,
  sources: ContextScreen,
  people: ConnectionsScreen,
  models: ModelsScreen,
};

export function PageFrame() {
  const { view, sourceAwaitingForget, forgetAllOpen } = usePageFields("view", "sourceAwaitingForget", "forgetAllOpen");
  const workspace = useRef<HTMLElement>(null);
  const [scrolled, setScrolled] = useState(false);
  // Behind an open dialog the page is out of reach of the keyboard and of assistive technology.
  const dialogOpen = sourceAwaitingForget !== null || forgetAllOpen;
  const Screen = screens[view];

  // Every screen opens at its top, whatever the last one was scrolled to, before it is painted.
  useLayoutEffect(() => {
    if (workspace.current) workspace.current.scrollTop = 0;
  }, [view]);

  // The top bar and the notice stay in sight while the screen scrolls under them, so a notice
  // raised from a card far down is seen where it appears. Only once something lies beneath
  // them do they frost over it; at rest they look as they always did.
  return (
    <Choosers>
      <div className="app-shell" inert={dialogOpen}>
        {/* The first stop of the keyboard passes over the navigation straight to the screen. */}
        <a
          className="skip-link"
          href="#workspace"
          onClick={(event) => {
            event.preventDefault();
            workspace.current?.focus();
          }}
        >
          Skip to content
        </a>
        <Sidebar />
        {/* A Tab stop named by the screen's heading: WebKit makes no scroll area a stop of its
            own, and a screen with no control near its end (Models) could not otherwise be
            scrolled from the keyboard. */}
        <main
          id="workspace"
          className="workspace"
          ref={workspace}
          tabIndex={0}
          aria-labelledby={screenHeadingId}
          onScroll={(event) => setScrolled(event.currentTarget.scrollTop > 0)}
        >
          <div className={scrolled ? "workspace-head scrolled" : "workspace-head"}>
            <Topbar />
            <NoticeBar />
          </div>
          <div className="workspace-body">
            <div className="screen" key={view}>
              <ScreenBoundary>
                <Screen />
              </ScreenBoundary>
            </div>
          </div>
        </main>
      </div>
      <ForgetDialogs />
      <FocusLanding />
    </Choosers>
  );
}
