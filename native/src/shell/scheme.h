#pragma once
// The page's own origin: halvora://localhost/, answered from the embedded asset table only.
#include <webkit/webkit.h>

#include "shell_core/assets.h"

namespace halvora::shell {

// Registers the scheme on the context as secure and CORS-enabled; `table` outlives the context.
void register_page_scheme(WebKitWebContext* context, const assets::Table& table);

}  // namespace halvora::shell
