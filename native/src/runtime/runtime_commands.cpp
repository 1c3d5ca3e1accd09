#include "runtime/runtime_commands.h"

// Stand-ins until the local model runtime lands.
namespace halvora::runtime {

Result<json::Value> platform_status(const AppHandle&) { return fail("Lioro's local runtime is not built yet."); }
Result<std::string> run_local_prompt(const AppHandle&, std::string, std::string) {
    return fail("Lioro's local runtime is not built yet.");
}

}  // namespace halvora::runtime
