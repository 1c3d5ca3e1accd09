import { ChatScreen } from "./chat/ChatScreen";
import { Choosers } from "./Choosers";
import { ConnectionsScreen } from "./people/ConnectionsScreen";
import { ContextScreen } from "./context/ContextScreen";
import { ForgetDialogs } from "./dialogs/ForgetDialogs";
import { ModelsScreen } from "./models/ModelsScreen";
import { NoticeBar } from "./NoticeBar";
import { ScreenBoundary } from "./ScreenBoundary";
import { Sidebar } from "./Sidebar";
import { Topbar } from "./Topbar";
import { usePageState } from "./pageContext";
import type { View } from "../core/page/pageStore";

const screens: Record<View, () => React.JSX.Element> = {
  lioro: ChatScreen,
  sources: ContextScreen,
  people: ConnectionsScreen,
  models: ModelsScreen,
};

export function PageFrame() {
  const { view, sourceAwaitingForget, forgetAllOpen } = usePageState();
  // Behind an open dialog the page is out of reach of the keyboard and of assistive technology.
  const dialogOpen = sourceAwaitingForget !== null || forgetAllOpen;
  const Screen = screens[view];
  return (
    <Choosers>
      <div className="app-shell" inert={dialogOpen}>
        <Sidebar />
        <main className="workspace">
          <Topbar />
          <div className="workspace-body">
            <NoticeBar />
            <div className="screen" key={view}>
              <ScreenBoundary>
                <Screen />
              </ScreenBoundary>
            </div>
          </div>
        </main>
      </div>
      <ForgetDialogs />
    </Choosers>
  );
}
