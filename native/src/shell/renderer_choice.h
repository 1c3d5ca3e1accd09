#pragma once

namespace halvora::shell {

// Chooses how WebKit hands painted frames to the window, before any WebKit object exists.
// A driven window (--automation) keeps WebKit's default: WebKitWebDriver's screenshot never
// returns on the other path.
void choose_frame_transport(bool automation);

}  // namespace halvora::shell
