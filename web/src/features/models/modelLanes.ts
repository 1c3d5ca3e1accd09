export interface ModelLane {
  id: string;
  name: string;
  size: string;
  fit: string;
  detail: string;
  accent: "rose" | "violet" | "ink";
}

// The lanes only describe; which model answers is the back end's choice.
export const modelLanes: readonly ModelLane[] = [
  {
    id: "local-lioro-desktop:latest",
    name: "Local Lioro Desktop",
    size: "Everyday lane",
    fit: "Preferred PC default",
    detail: "The balanced local Lioro build selected first for private conversation on this PC.",
    accent: "rose",
  },
  {
    id: "local-lioro-deep:latest",
    name: "Local Lioro Deep",
    size: "Deep lane",
    fit: "More room to reason",
    detail: "A larger local Lioro build for slower, more involved private conversations.",
    accent: "violet",
  },
  {
    id: "local-lioro-mobile:latest",
    name: "Local Lioro Mobile",
    size: "Light lane",
    fit: "Lower resource fallback",
    detail: "A smaller local Lioro build kept available when the desktop model is not installed.",
    accent: "ink",
  },
];
