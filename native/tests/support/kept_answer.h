#pragma once
// A responder for the synchronous commands, which answer before dispatch returns: it keeps the
// one answer for the caller to read.
#include <string>

#include "app/dispatcher.h"

namespace halvora::testing {

struct KeptAnswer final : Responder {
    bool ok = false;
    std::string text;
    void resolve_json(std::string json_text) override {
        ok = true;
        text = std::move(json_text);
    }
    void reject(std::string message) override { text = std::move(message); }
};

}  // namespace halvora::testing
