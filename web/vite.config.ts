import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The page is compiled into the native program from ../dist; it must hold no inline script
// (the content policy admits only hashed script files) and reach nothing outside its origin.
export default defineConfig({
  plugins: [react()],
  base: "/",
  build: {
    outDir: "../dist",
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    // Each feature's screens import their own sheet; the page still loads one stylesheet, from
    // index.html, before any screen is drawn.
    cssCodeSplit: false,
    target: "es2022",
  },
  // The import worker is a module worker: as modules, the readers it fetches only when their
  // import runs (the history reader and its SQLite engine) stay chunks of their own.
  worker: { format: "es" },
  server: { port: 1420, strictPort: true, host: "127.0.0.1" },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
    globalSetup: ["src/testing/typecheckTests.ts"],
    // A first render in jsdom and a history written by the asm.js SQLite engine each take seconds
    // on a busy two-core machine; the default 5 s would fail them for the machine's load alone.
    testTimeout: 20_000,
  },
});
