import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ConfirmDialog } from "./ConfirmDialog";

afterEach(cleanup);

function renderDialog(props: { busy?: boolean; onConfirm?: () => Promise<void> } = {}) {
  const onCancel = vi.fn();
  const onConfirm = props.onConfirm ?? vi.fn();
  render(
    <ConfirmDialog title="Forget?" body="Gone for good." action="Forget" busy={props.busy} onCancel={onCancel} onConfirm={onConfirm} />,
  );
  return { onCancel, onConfirm, dialog: screen.getByRole("dialog", { name: "Forget?" }) };
}

describe("ConfirmDialog", () => {
  it("starts on the safe choice and wraps Tab at both ends", () => {
    renderDialog();
    const keep = screen.getByRole("button", { name: "Keep it" });
    const forget = screen.getByRole("button", { name: "Forget" });
    expect(document.activeElement).toBe(keep);
    fireEvent.keyDown(document, { key: "Tab", shiftKey: true });
    expect(document.activeElement).toBe(forget);
    fireEvent.keyDown(document, { key: "Tab" });
    expect(document.activeElement).toBe(keep);
  });

  it("cancels on Escape and on a press of the backdrop, not on a press inside", () => {
    const { onCancel, dialog } = renderDialog();
    fireEvent.mouseDown(dialog);
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.mouseDown(dialog.parentElement!);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onCancel).toHaveBeenCalledTimes(2);
  });

  it("cannot be dismissed or confirmed twice while its work runs", async () => {
    let finish!: () => void;
    const onConfirm = vi.fn(() => new Promise<void>((done) => (finish = done)));
    const { onCancel, dialog } = renderDialog({ onConfirm });
    const forget = screen.getByRole("button", { name: "Forget" });
    fireEvent.click(forget);
    fireEvent.click(forget);
    fireEvent.keyDown(document, { key: "Escape" });
    fireEvent.mouseDown(dialog.parentElement!);
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(onCancel).not.toHaveBeenCalled();
    expect(dialog.getAttribute("aria-busy")).toBe("true");
    await act(async () => finish());
    expect((forget as HTMLButtonElement).disabled).toBe(false);
  });

  it("stays put while the page says the work is still saving", () => {
    const { onCancel } = renderDialog({ busy: true });
    fireEvent.keyDown(document, { key: "Escape" });
    expect(onCancel).not.toHaveBeenCalled();
  });
});
