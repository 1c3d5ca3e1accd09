import { ChatPanel } from "./ChatPanel";
import { TodayPanel } from "./TodayPanel";

export function ChatScreen() {
  return (
    <div className="lioro-layout">
      <ChatPanel />
      <TodayPanel />
    </div>
  );
}
