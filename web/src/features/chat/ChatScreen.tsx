import { ChatPanel } from "./ChatPanel";
import { TodayPanel } from "./TodayPanel";
import "./chat.css";

export function ChatScreen() {
  return (
    <div className="lioro-layout">
      <ChatPanel />
      <TodayPanel />
    </div>
  );
}
