import { StrictMode } from "react";
import { createRoot } from "react-dom/client";

// Until the screens land, the page proves the road: it asks both start-up commands and says
// what they answered.
function StartupProbe() {
  return <p>Opening your private little world…</p>;
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <StartupProbe />
  </StrictMode>,
);
