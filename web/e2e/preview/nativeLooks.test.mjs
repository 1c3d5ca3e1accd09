// The page as the native app hosts it, with a scripted bridge in place of the back end: the
// looks that only a ready model shows, and the one-message-at-a-time rule while a reply is due.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { openPreview } from "../support/preview.mjs";

function scriptedBridge() {
  const calls = [];
  let release;
  window.__calls = calls;
  window.__releaseReply = (text) => release(text);
  window.__HALVORA_BRIDGE__ = {
    invoke(command, args) {
      calls.push({ command, args });
      switch (command) {
        case "platform_status":
          return Promise.resolve({
            os: "linux",
            windows: false,
            persistenceAvailable: true,
            encryptionMode: "linux_user_key_xchacha20poly1305",
            networkAccess: "frontend_blocked_backend_loopback_only",
            sidecarFound: true,
            modelConfigured: true,
            runtimeProvider: "ollama_loopback",
            modelName: "local-lioro-deep:latest",
          });
        case "run_local_prompt":
          return new Promise((done) => (release = done));
        default:
          return Promise.resolve(null);
      }
    },
  };
}

describe("a ready local model in the native page", () => {
  let preview;
  before(async () => {
    preview = await openPreview(undefined, { init: scriptedBridge });
  });
  after(async () => {
    await preview?.close();
  });

  it("speaks of this PC's own protection, the key file that keeps the vault key", async () => {
    const { page } = preview;
    assert.equal(await page.locator(".privacy-card strong").textContent(), "Protected on this PC");
    assert.equal(await page.locator(".privacy-card span span").textContent(), "Key file only your account can read");
    assert.equal(
      await page.locator(".trust-row").nth(1).locator("span span").textContent(),
      "Sealed with a key file only your account can read.",
    );
  });

  it("sends one message at a time and shows the reply with its line breaks", async () => {
    const { page } = preview;
    const composer = page.getByRole("textbox", { name: "Message Lioro" });
    assert.equal(await page.locator(".status-kicker").textContent(), "Local model ready");
    assert.equal(await composer.getAttribute("placeholder"), "Talk to private Lioro…");
    assert.equal(await page.locator(".composer-status").textContent(), "Local model only");
    assert.deepEqual(await page.locator(".metric strong").allTextContents(), ["0", "0", "0", "1"]);

    await composer.fill("  How was my week?  ");
    await composer.press("Enter");
    await page.getByText("Lioro is thinking locally…").waitFor();
    assert.equal(await page.locator(".chat-thread").getAttribute("aria-busy"), "true");
    assert.equal(await page.getByRole("button", { name: "Send" }).isDisabled(), true);
    for (const prompt of await page.locator(".prompt-row button").all()) assert.equal(await prompt.isDisabled(), true);

    await composer.fill("waiting my turn");
    await composer.press("Enter");
    assert.equal(await composer.inputValue(), "waiting my turn", "a second send while one is due is ignored");
    const prompts = await page.evaluate(() => window.__calls.filter((call) => call.command === "run_local_prompt"));
    assert.deepEqual(prompts, [{ command: "run_local_prompt", args: { prompt: "How was my week?", context: "" } }]);

    await page.evaluate(() => window.__releaseReply("First thought.\n\n  Second, indented."));
    await page.locator(".turn.lioro").nth(1).waitFor();
    assert.equal(await page.locator(".turn.lioro p").nth(1).textContent(), "First thought.\n\n  Second, indented.");
    assert.equal(await page.locator(".composer-status").textContent(), "Local model only");
    assert.equal(await page.getByRole("button", { name: "Send" }).isDisabled(), false);
  });

  it("names the served model on the runtime card, its lane and the checklist", async () => {
    const { page } = preview;
    await page.getByRole("navigation").getByRole("button", { name: "Models" }).click();
    assert.equal(await page.locator(".runtime-card strong").textContent(), "Local Lioro ready");
    assert.equal(await page.locator(".runtime-card span span").textContent(), "local-lioro-deep:latest");
    assert.match(await page.locator(".runtime-dot").getAttribute("class"), /\bready\b/);
    assert.deepEqual(await page.locator(".lane-state").allTextContents(), [
      "Available lane",
      "Active",
      "Available lane",
    ]);
    assert.equal(await page.locator(".pc-checklist li").nth(2).locator("span span").textContent(), "Ready through Ollama localhost.");
    await preview.shot("models-ready");
    assert.deepEqual(preview.problems, []);
  });
});
