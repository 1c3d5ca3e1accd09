#include "app/runtime_commands.h"

#include "runtime/local_prompt.h"
#include "runtime/runtime_discovery.h"

namespace halvora::runtime {

Result<json::Value> platform_status(const AppHandle& app) {
    return platform_status(app, RuntimeSettings{});
}

Result<std::string> run_local_prompt(const AppHandle& app, std::string prompt, std::string context) {
    return run_local_prompt(app, prompt, context, RuntimeSettings{});
}

}  // namespace halvora::runtime
