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
  server: { port: 1420, strictPort: true, host: "127.0.0.1" },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
    globalSetup: ["src/testing/typecheckTests.ts"],
  },
});
