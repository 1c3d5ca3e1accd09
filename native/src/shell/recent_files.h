#pragma once
// Files and folders picked in the choosers leave no trace in the user's recently used list.

namespace halvora::shell {

// Call once, after GTK is initialised and before the first chooser opens.
void keep_picks_out_of_recent_files();

}  // namespace halvora::shell
