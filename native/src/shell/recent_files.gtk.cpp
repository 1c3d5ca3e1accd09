#include "recent_files.h"

#include <gtk/gtk.h>

namespace halvora::shell {

// GTK's file chooser (under GtkFileChooserNative and GtkFileDialog alike, whenever it runs in
// this process) hands every accepted pick to the default GtkRecentManager, which then rewrites
// recently-used.xbel whole from its own copy: our picks go in, and entries past the age limit
// go out. Turning off gtk-recent-files-enabled is worse: the manager then rewrites the file
// empty at the next pick, or at once when the setting changes, wiping every other app's entries.
// All of that writing happens in the class handler of the manager's "changed" signal, which
// GObject looks up in the class structure at each emission: with a handler there that does
// nothing, the manager of this process never writes the file, and the user's entries stay byte
// for byte as they were.
// (It also stops reading back changes other programs make while we run, which only the
// chooser's Recent view of this process would show.)
void keep_picks_out_of_recent_files() {
    // Held for the life of the process, so the class and its replaced handler are never dropped.
    auto* recent = static_cast<GtkRecentManagerClass*>(g_type_class_ref(GTK_TYPE_RECENT_MANAGER));
    recent->changed = [](GtkRecentManager*) {};
}

}  // namespace halvora::shell
