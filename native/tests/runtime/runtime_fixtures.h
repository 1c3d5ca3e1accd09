#pragma once
// What the runtime tests share: a scripted Ollama on a loopback port, a private data folder,
// and environment variables set for one test only.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "lib/app_handle.h"
#include "runtime/runtime_settings.h"
#include "support/loopback_server.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace halvora::runtime::testing {

using halvora::testing::ClosedPort;
using halvora::testing::HttpRequest;
using halvora::testing::HttpResponse;
using halvora::testing::LoopbackServer;
using halvora::testing::ScopedEnv;

// Answers /api/tags and /api/generate with whatever the test put in `tags` and `generate`.
struct FakeOllama {
    HttpResponse tags = HttpResponse::json(R"({"models":[{"name":"gemma3:4b","size":3338801804}]})");
    HttpResponse generate = HttpResponse::json(R"({"response":"Hello from Lioro."})");
    LoopbackServer server{[this](const HttpRequest& request) {
        if (request.target == "/api/tags") return tags;
        if (request.target == "/api/generate") return generate;
        return HttpResponse::json("{}", 404);
    }};

    // Product settings pointed at this server, with limits short enough for tests.
    RuntimeSettings settings() const {
        RuntimeSettings settings;
        settings.ollama_address = server.base_address();
        settings.status_list_limit = std::chrono::milliseconds(1'000);
        settings.prompt_list_limit = std::chrono::milliseconds(1'000);
        settings.reply_limit = std::chrono::milliseconds(1'000);
        return settings;
    }
    std::vector<HttpRequest> requests_to(std::string_view target) const {
        std::vector<HttpRequest> matching;
        for (auto& request : server.requests())
            if (request.target == target) matching.push_back(request);
        return matching;
    }
};

// A fresh local data directory, removed with everything in it afterwards.
class DataDir {
public:
    DataDir() : path_(halvora::testing::make_temp_folder("halvora-runtime")) {}
    ~DataDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }
    AppHandle app() const {
        return AppHandle{[p = path_]() -> Result<std::filesystem::path> { return p; },
                         [p = path_]() -> Result<std::filesystem::path> { return p / "config"; }};
    }
    // Writes a small file at `relative`, creating its folders.
    void place_file(const std::filesystem::path& relative) const {
        std::filesystem::create_directories((path_ / relative).parent_path());
        std::ofstream(path_ / relative) << "stub";
    }
    void place_directory(const std::filesystem::path& relative) const {
        std::filesystem::create_directories(path_ / relative);
    }

private:
    std::filesystem::path path_;
};

inline AppHandle unresolvable_app() {
    return AppHandle{[]() -> Result<std::filesystem::path> { return fail("no home"); },
                     []() -> Result<std::filesystem::path> { return fail("no home"); }};
}

}  // namespace halvora::runtime::testing
