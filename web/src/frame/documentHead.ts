// The page's title and description name the platform. index.html carries the Windows words;
// once the status says where the page runs, they follow it like every other platform text.

import { useEffect } from "react";
import type { PlatformStatus } from "../core/platformStatus";
import { textsFor } from "../core/platformTexts";

export function useDocumentHead(status: PlatformStatus | null): void {
  const { documentTitle, documentDescription } = textsFor(status);
  useEffect(() => {
    document.title = documentTitle;
    document.querySelector('meta[name="description"]')?.setAttribute("content", documentDescription);
  }, [documentTitle, documentDescription]);
}
