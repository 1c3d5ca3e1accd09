import { useMemo, useRef, type ChangeEvent, type ReactNode } from "react";
import { ChoosersContext, usePageActions } from "./pageContext";

// React passes unknown attributes through; these make the second input a folder chooser.
const folderAttributes = { webkitdirectory: "", directory: "" } as Record<string, string>;

export function Choosers({ children }: { children: ReactNode }) {
  const actions = usePageActions();
  const exportInput = useRef<HTMLInputElement>(null);
  const folderInput = useRef<HTMLInputElement>(null);

  const choosers = useMemo(
    () => ({
      chooseExport: () => exportInput.current?.click(),
      choosePhotoFolder: () => folderInput.current?.click(),
    }),
    [],
  );

  // The value is cleared after each choice so that picking the same file again still imports.
  function onExport(event: ChangeEvent<HTMLInputElement>) {
    const file = event.currentTarget.files?.[0];
    event.currentTarget.value = "";
    if (file) void actions.importConversationExport(file);
  }

  function onFolder(event: ChangeEvent<HTMLInputElement>) {
    // An empty folder still goes on: the importer has its own word for a choice without images.
    const files = Array.from(event.currentTarget.files ?? []);
    event.currentTarget.value = "";
    void actions.importPhotoSelection(files);
  }

  return (
    <ChoosersContext.Provider value={choosers}>
      {children}
      <input
        ref={exportInput}
        type="file"
        accept="application/json,.json"
        hidden
        tabIndex={-1}
        aria-hidden="true"
        data-chooser="export"
        onChange={onExport}
      />
      <input
        ref={folderInput}
        type="file"
        accept="image/*"
        multiple
        hidden
        tabIndex={-1}
        aria-hidden="true"
        data-chooser="photos"
        onChange={onFolder}
        {...folderAttributes}
      />
    </ChoosersContext.Provider>
  );
}
