// Where no GPU render node can be opened (a virtual machine without 3D, a remote X session),
// WebKit's DMA-BUF renderer falls back to shared-memory frames, and on X11 those reach the
// window one frame late: the window shows what the page looked like before its last change,
// requestAnimationFrame stalls for as long as nothing new is painted, and a 150 MB import ran
// 3.5 times slower behind it. WebKit's older path paints every frame on time there and loses
// nothing, since without a render node nothing is drawn by a GPU either way. A user's own
// choice of WEBKIT_DISABLE_DMABUF_RENDERER, either way, always wins.
#include "renderer_choice.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace halvora::shell {
namespace {

bool can_open_render_node() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
        if (entry.path().filename().string().rfind("renderD", 0) != 0) continue;
        const int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
    }
    return false;
}

}  // namespace

void choose_frame_transport(bool automation) {
    if (automation) return;
    if (std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER") != nullptr) return;
    if (!can_open_render_node()) ::setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
}

}  // namespace halvora::shell
