import { Bot, Database, MessageCircleHeart, Users, type LucideIcon } from "lucide-react";
import type { View } from "../store/kernel";

export const views: readonly { view: View; label: string; Icon: LucideIcon }[] = [
  { view: "lioro", label: "Lioro", Icon: MessageCircleHeart },
  { view: "sources", label: "Context", Icon: Database },
  { view: "people", label: "Connections", Icon: Users },
  { view: "models", label: "Models", Icon: Bot },
];

export function viewLabel(view: View): string {
  return views.find((entry) => entry.view === view)?.label ?? "";
}
