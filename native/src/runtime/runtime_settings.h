#pragma once
// Where the runtime commands find Ollama and how long they wait for it. The defaults are the
// product's; tests pass their own port and short limits.
#include <chrono>
#include <string>

#include "runtime/ollama_client.h"

namespace halvora::runtime {

struct RuntimeSettings {
    std::string ollama_address{runtime::ollama_address};
    // The start-up screen waits on the status, so its list request is the shorter one.
    std::chrono::milliseconds status_list_limit{2'000};
    std::chrono::milliseconds prompt_list_limit{3'000};
    std::chrono::milliseconds reply_limit{reply_time_limit};
};

}  // namespace halvora::runtime
