import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { ScreenBoundary } from "./ScreenBoundary";

afterEach(cleanup);

function Broken(): never {
  throw new Error("a stored field of an unexpected form");
}

it("lets only the failing screen give way, with the page's own sentence", () => {
  vi.spyOn(console, "error").mockImplementation(() => {});
  render(
    <>
      <nav>Main navigation</nav>
      <ScreenBoundary>
        <Broken />
      </ScreenBoundary>
    </>,
  );
  expect(screen.getByRole("alert").textContent).toBe("Lioro hit a local snag. Nothing was uploaded.");
  expect(screen.getByText("Main navigation")).toBeTruthy();
  vi.restoreAllMocks();
});
