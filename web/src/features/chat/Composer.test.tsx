import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Composer } from "./Composer";

afterEach(cleanup);

function renderComposer(sending = false) {
  const onSend = vi.fn();
  render(
    <Composer value="hello" sending={sending} placeholder="" statusLine="" onChange={() => undefined} onSend={onSend} />,
  );
  return { onSend, field: screen.getByRole("textbox", { name: "Message Lioro" }) };
}

describe("Composer keys", () => {
  it.each([
    [{ key: "Enter" }, 1, true],
    [{ key: "Enter", shiftKey: true }, 0, false],
    [{ key: "Enter", isComposing: true }, 0, false],
    [{ key: "a" }, 0, false],
  ])("%j sends %i time(s)", (keys, sends, prevented) => {
    const { onSend, field } = renderComposer();
    const notCancelled = fireEvent.keyDown(field, keys);
    expect(onSend).toHaveBeenCalledTimes(sends);
    expect(notCancelled).toBe(!prevented);
  });

  it("keeps the field usable while the send button waits for a reply", () => {
    const { field } = renderComposer(true);
    expect((field as HTMLTextAreaElement).disabled).toBe(false);
    expect((screen.getByRole("button", { name: "Send" }) as HTMLButtonElement).disabled).toBe(true);
  });
});
