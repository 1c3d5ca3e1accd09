#pragma once
// The two runtime commands as the command table calls them: what this PC offers, and one reply
// from the local model, each with the product's own runtime settings.
#include <string>

#include "lib/app_handle.h"
#include "lib/json.h"
#include "lib/result.h"

namespace halvora::runtime {

// The nine-member platform status record, members in their fixed order.
Result<json::Value> platform_status(const AppHandle& app);
// Blocking: runs on a worker, never on the main thread.
Result<std::string> run_local_prompt(const AppHandle& app, std::string prompt, std::string context);

}  // namespace halvora::runtime
