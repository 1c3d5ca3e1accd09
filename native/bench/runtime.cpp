// What one companion reply costs on our side of the wire: run_local_prompt against a loopback
// service that answers at once, beside a bare libcurl request to the same service.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <filesystem>
#include <string>

#include "runtime/local_prompt.h"
#include "support/loopback_server.h"

namespace {

using halvora::testing::HttpRequest;
using halvora::testing::HttpResponse;
using halvora::testing::LoopbackServer;

LoopbackServer& instant_ollama() {
    static LoopbackServer server([](const HttpRequest& request) {
        if (request.target == "/api/tags")
            return HttpResponse::json(
                R"({"models":[{"name":"gemma3:4b","size":3338801804},{"name":"local-lioro-deep:latest","size":9}]})");
        return HttpResponse::json(R"({"model":"local-lioro-deep:latest","response":"  I'm here. Tell me more.\n","done":true})");
    });
    return server;
}

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// The floor: one request on a fresh handle, nothing read into memory, nothing parsed.
void BM_BareLibcurlRequest(benchmark::State& state) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::string url = instant_ollama().base_address() + "/api/tags";
    for (auto _ : state) {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard);
        if (curl_easy_perform(easy) != CURLE_OK) state.SkipWithError("request failed");
        curl_easy_cleanup(easy);
    }
    state.counters["requests"] = 1;
}
BENCHMARK(BM_BareLibcurlRequest)->Unit(benchmark::kMicrosecond);

// The whole command: limits, model list, choice, prompt text, generate, trim. Two requests.
void BM_RunLocalPrompt(benchmark::State& state) {
    halvora::runtime::RuntimeSettings settings;
    settings.ollama_address = instant_ollama().base_address();
    const std::filesystem::path unused_dir = std::filesystem::temp_directory_path();
    const halvora::AppHandle app{[&]() -> halvora::Result<std::filesystem::path> { return unused_dir; },
                                 [&]() -> halvora::Result<std::filesystem::path> { return unused_dir; }};
    const std::string prompt = "What did I write about Lisbon?";
    std::string context;
    for (int i = 0; i < 12; ++i) context += "Trip notes " + std::to_string(i) + ": walks by the river, late dinners\n";
    for (auto _ : state) {
        auto reply = halvora::runtime::run_local_prompt(app, prompt, context, settings);
        if (!reply) state.SkipWithError(reply.message().c_str());
        benchmark::DoNotOptimize(reply);
    }
    state.counters["requests"] = 2;
}
BENCHMARK(BM_RunLocalPrompt)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
