/*
 * Turns a status record into compact JSON text and builds the exact text each case should give on
 * this platform, so tests compare whole records as strings. The fixed members come from this
 * platform's expectations and the rest from the arguments.
 */
#pragma once
// The platform status record as text, and the record each case expects of this platform.
#include <string>

#include "lib/json.h"
#include "support/platform_expectations.h"

namespace halvora::runtime::testing {

// Writing members in the order given keeps the text stable, so comparing it with expected_record
// is exact.
inline std::string record_text(const json::Value& record) {
    std::string text;
    json::write_compact(text, record, json::MemberOrder::as_given);
    return text;
}

// `model_name_json` is spliced in raw, so it must already be JSON: a quoted name or the word null.
inline std::string expected_record(bool sidecar_found, bool model_configured, const char* provider,
                                   const char* model_name_json) {
    const auto& platform = halvora::testing::this_platform;
    return R"({"os":")" + std::string(platform.name) + R"(","windows":)" +
           (platform.windows ? "true" : "false") + R"(,"persistenceAvailable":true,"encryptionMode":")" +
           std::string(platform.encryption_mode) +
           R"(","networkAccess":"frontend_blocked_backend_loopback_only","sidecarFound":)" +
           (sidecar_found ? "true" : "false") + R"(,"modelConfigured":)" +
           (model_configured ? "true" : "false") + R"(,"runtimeProvider":")" + provider +
           R"(","modelName":)" + model_name_json + "}";
}

}  // namespace halvora::runtime::testing
