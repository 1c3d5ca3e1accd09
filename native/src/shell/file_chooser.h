#pragma once
// Answers the page's file inputs with the system's choosers. An input whose accept list names
// the folder type (inode/directory) gets a folder chooser, and the page receives every file of
// the chosen folder and its subfolders, as a browser's folder input gives them; every other
// input keeps the engine's own file chooser.
#include <memory>

#include <webkit/webkit.h>

#include "shell_core/stand_in_folder.h"

namespace halvora::shell {

// A private folder under the session's runtime folder for the stand-ins of chosen pictures,
// shown to the page processes' sandbox. Call before the context starts its first page process;
// none when the folder cannot be made (pictures then reach the page as they are).
std::shared_ptr<StandInFolder> prepare_stand_ins(WebKitWebContext* context);

void answer_file_choosers(WebKitWebView* view, std::shared_ptr<StandInFolder> stand_ins);

}  // namespace halvora::shell
