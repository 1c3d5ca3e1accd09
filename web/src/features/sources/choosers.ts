import { createContext, useContext } from "react";

// The hidden choosers live once in the frame; the Context screen asks them to open.
export interface Choosers {
  chooseExport(): void;
  chooseExportFolder(): void;
  chooseDiscordPackage(): void;
  choosePhotoFolder(): void;
  chooseHistoryFiles(): void;
  chooseMailFiles(): void;
}

export const ChoosersContext = createContext<Choosers>({
  chooseExport: () => undefined,
  chooseExportFolder: () => undefined,
  chooseDiscordPackage: () => undefined,
  choosePhotoFolder: () => undefined,
  chooseHistoryFiles: () => undefined,
  chooseMailFiles: () => undefined,
});

export function useChoosers(): Choosers {
  return useContext(ChoosersContext);
}
