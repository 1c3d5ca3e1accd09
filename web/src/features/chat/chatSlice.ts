// The conversation with Lioro: the composer's text, the turns, and sending one message.

import { errorText } from "../../core/client";
import { isModelReady, type PlatformStatus } from "../../core/platformStatus";
import { textsFor } from "../../core/platformTexts";
import type { Kernel } from "../../store/kernel";
import { contextDigest, prepareDigest, texts as chatTexts } from "./chat";

export interface Turn {
  id: number;
  role: "lioro" | "user";
  text: string;
}

export interface ChatState {
  chatInput: string;
  sending: boolean;
  turns: Turn[];
}

export interface ChatActions {
  setChatInput(text: string): void;
  send(text?: string): Promise<void>;
}

declare module "../../store/kernel" {
  interface PageState extends ChatState {}
  interface PageActions extends ChatActions {}
}

// Greeted in the preview's words until the status tells which platform this is.
export function chatStart(): ChatState {
  return { chatInput: "", sending: false, turns: [{ id: 1, role: "lioro", text: textsFor(null).greeting }] };
}

// The greeting in the words of the platform the status names.
export function greetedOn(turns: readonly Turn[], status: PlatformStatus | null): Turn[] {
  return turns.map((turn) => (turn.id === 1 ? { ...turn, text: textsFor(status).greeting } : turn));
}

export function createChatActions(kernel: Kernel): ChatActions {
  const { update, getState } = kernel;
  let nextTurnId = 2;

  // Once a model can answer, the word index of the documents is built in the page's spare
  // moments whenever they change: for a full vault that takes seconds, which the first message
  // after an import or a start would otherwise wait.
  kernel.subscribe(() => {
    const { status, vault } = getState();
    if (isModelReady(status)) void prepareDigest(vault.documents);
  });

  function appendTurn(role: Turn["role"], text: string): void {
    update((s) => ({ turns: [...s.turns, { id: nextTurnId++, role, text }] }));
  }

  async function send(text?: string): Promise<void> {
    if (getState().sending) return;
    const message = (text ?? getState().chatInput).trim();
    if (message === "") return;
    update({ chatInput: "", sending: true });
    appendTurn("user", message);
    await kernel.actions.refreshStatus();
    if (!isModelReady(getState().status)) {
      appendTurn("lioro", chatTexts.noModelReply);
      update({ sending: false });
      return;
    }
    try {
      const reply = await kernel.client.runLocalPrompt(message, contextDigest(getState().vault.documents, message, getState().vault.people, kernel.now()));
      appendTurn("lioro", reply);
    } catch (failure) {
      appendTurn("lioro", errorText(failure));
    }
    update({ sending: false });
  }

  return { setChatInput: (text) => update({ chatInput: text }), send };
}
