import { useMemo, useRef, type ChangeEvent, type ReactNode } from "react";
import { ChoosersContext } from "../features/sources/choosers";
import { usePageActions } from "../store/pageContext";

// Every chooser is a hidden input that takes several files; the cards open them.
const hiddenChooser = { type: "file", multiple: true, hidden: true, tabIndex: -1, "aria-hidden": true } as const;
// React passes unknown attributes through; these make an input a folder chooser.
const folderAttributes = { webkitdirectory: "", directory: "" } as Record<string, string>;

export function Choosers({ children }: { children: ReactNode }) {
  const actions = usePageActions();
  const exportInput = useRef<HTMLInputElement>(null);
  const folderInput = useRef<HTMLInputElement>(null);
  const exportFolderInput = useRef<HTMLInputElement>(null);
  const discordInput = useRef<HTMLInputElement>(null);
  const historyInput = useRef<HTMLInputElement>(null);
  const mailInput = useRef<HTMLInputElement>(null);

  const choosers = useMemo(
    () => ({
      chooseExport: () => exportInput.current?.click(),
      chooseExportFolder: () => exportFolderInput.current?.click(),
      chooseDiscordPackage: () => discordInput.current?.click(),
      choosePhotoFolder: () => folderInput.current?.click(),
      chooseHistoryFiles: () => historyInput.current?.click(),
      chooseMailFiles: () => mailInput.current?.click(),
    }),
    [],
  );

  // The value is cleared after each choice so that picking the same file again still imports.
  function takeFiles(event: ChangeEvent<HTMLInputElement>): File[] {
    const files = Array.from(event.currentTarget.files ?? []);
    event.currentTarget.value = "";
    return files;
  }

  // A choice of files, imported when it holds any.
  const whenPicked = (importFiles: (files: File[]) => Promise<void>) => (event: ChangeEvent<HTMLInputElement>) => {
    const files = takeFiles(event);
    if (files.length > 0) void importFiles(files);
  };

  // A conversations.json, several shards of one export, or the export's zip.
  const onExport = whenPicked(actions.importConversationExport);

  // Empty folders still go on: each importer has its own word for a choice that holds nothing.
  function onExportFolder(event: ChangeEvent<HTMLInputElement>) {
    void actions.importConversationExport(takeFiles(event));
  }

  // The package as Discord sends it: one zip.
  const onDiscord = whenPicked(actions.importDiscordPackage);

  function onFolder(event: ChangeEvent<HTMLInputElement>) {
    void actions.importPhotoSelection(takeFiles(event));
  }

  const onHistory = whenPicked(actions.importBrowserHistory);
  const onMail = whenPicked(actions.importMail);

  return (
    <ChoosersContext.Provider value={choosers}>
      {children}
      <input
        ref={exportInput}
        {...hiddenChooser}
        accept="application/json,.json,application/zip,.zip"
        data-chooser="export"
        onChange={onExport}
      />
      {/* The unzipped export folder: the shell walks it as it walks a photo folder (below). */}
      <input
        ref={exportFolderInput}
        {...hiddenChooser}
        accept="inode/directory,application/json"
        data-chooser="export-folder"
        onChange={onExportFolder}
        {...folderAttributes}
      />
      <input
        ref={discordInput}
        {...hiddenChooser}
        accept="application/zip,.zip"
        data-chooser="discord"
        onChange={onDiscord}
      />
      {/* The desktop shell cannot see webkitdirectory; a folder's own media type in the accept
          list is how it knows to offer a folder chooser and walk the folder. */}
      <input
        ref={folderInput}
        {...hiddenChooser}
        accept="inode/directory,image/*"
        data-chooser="photos"
        onChange={onFolder}
        {...folderAttributes}
      />
      {/* No accept list: Chromium's History has no extension and no media type to match. */}
      <input ref={historyInput} {...hiddenChooser} data-chooser="history" onChange={onHistory} />
      {/* No accept list either: Thunderbird's mailboxes have no extension. */}
      <input ref={mailInput} {...hiddenChooser} data-chooser="mail" onChange={onMail} />

    </ChoosersContext.Provider>
  );
}
