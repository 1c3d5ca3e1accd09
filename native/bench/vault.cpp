// Saving and loading a 12 MiB snapshot as the dispatcher does it (text in, durable sealed file
// out, and back), beside the bare disk and cipher work the same run can do with those bytes.
#include <algorithm>
#include <utility>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include "app/dispatcher.h"
#include "lib/app_handle.h"
#include "support/kept_answer.h"
#include "vault/file_system.h"
#include "vault/key_file_seal.h"
#include "vault/user_seal.h"
#include "vault/vault_envelope.h"
#include "vault/vault_store.h"

namespace {

using namespace halvora;
using Clock = std::chrono::steady_clock;
using testing::KeptAnswer;

constexpr int rounds = 15;

double elapsed_ms(const std::function<void()>& work) {
    auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> times) {
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    return times[times.size() / 2];
}

// Medians of the work and of its baseline, run in turns so that the load other processes put
// on the machine weighs on both alike. Each runs once first: first-touch costs belong to the
// first call of a session, not to each.
std::pair<double, double> paired_medians(const std::function<void()>& work, const std::function<void()>& baseline) {
    work();
    baseline();
    std::vector<double> work_times, baseline_times;
    for (int i = 0; i < rounds; ++i) {
        baseline_times.push_back(elapsed_ms(baseline));
        work_times.push_back(elapsed_ms(work));
    }
    return {median(work_times), median(baseline_times)};
}

// A snapshot shaped like a full vault: 2 sources, documents of mixed text up to the size limit,
// 1000 people.
std::string full_snapshot() {
    std::string text = R"({"schemaVersion":1,"updatedAt":"2026-01-02T03:04:05.006Z","sources":[)";
    for (const char* id : {"local-chatgpt", "local-photos"})
        text += std::string(R"({"id":")") + id +
                R"(","kind":"chatgpt","title":"ChatGPT export","summary":"Kept what you wrote.","state":"connected",)"
                R"("recordCount":240,"documentCount":240,"connectedAt":"2026-01-02T03:04:05.006Z","privacy":{)"
                R"("localOnly":true,"rawContentRetained":true,"remotePromptEligible":false,)"
                R"("canDisconnectAndForget":true,"retentionSummary":"Only bounded text you wrote."}},)";
    text.back() = ']';
    text += R"(,"people":[)";
    for (int i = 0; i < 1000; ++i)
        text += R"({"id":"p)" + std::to_string(i) +
                R"(","displayName":"Ana Souza","role":"friend","confidence":0.82,"userConfirmed":false,)"
                R"("references":[{"sourceKind":"chatgpt","sourceId":"local-chatgpt","label":"Mentions","evidenceCount":3}],)"
                R"("workingRead":"A steady friend."},)";
    text.back() = ']';
    text += R"(,"documents":[)";
    const std::string line = "I wrote this on the train, caf\xc3\xa9 au lait \xc3\xa9t\xc3\xa9 \\\"quoted\\\"\\n ";
    std::string body;
    while (body.size() + line.size() < 3000) body += line;
    const std::size_t limit = halvora::vault::max_plaintext_bytes - 4096;
    for (int i = 0; i < 5000 && text.size() + body.size() + 200 < limit; ++i)
        text += R"({"id":"chatgpt-)" + std::to_string(i) +
                R"(","sourceId":"local-chatgpt","sourceKind":"chatgpt","title":"A message","preview":"I wrote this",)"
                R"("body":")" + body + R"(","tags":["local","chatgpt","user-authored"],"updatedAt":null,"localOnly":true},)";
    text.back() = ']';
    return text + "}";
}

// The floor of a save: the same bytes made durable in the plainest way, step by step as the
// vault does them (write, flush the file, rename over the previous one, flush the folder).
void durable_raw_write(const std::filesystem::path& file, const std::string& bytes) {
    auto temporary = file;
    temporary += ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    for (std::size_t done = 0; done < bytes.size();) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written <= 0) std::abort();
        done += static_cast<std::size_t>(written);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0) std::abort();
    int folder = ::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || ::fsync(folder) != 0 || ::close(folder) != 0) std::abort();
}

void report(const char* operation, double ms, double baseline_ms, double aim, const char* floor) {
    const double ratio = ms / baseline_ms;
    std::printf("%-46s %8.1f %9.1f %7.2fx  <= %.1fx %-4s %s\n", operation, ms, baseline_ms, ratio, aim,
                ratio <= aim ? "met" : "not", floor);
}

}  // namespace

int main() {
    std::filesystem::path root = std::filesystem::current_path() / "build" / "bench-vault";
    if (!std::filesystem::exists(std::filesystem::current_path() / "build")) root = std::filesystem::temp_directory_path() / "bench-vault";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "raw");
    AppHandle app{[&] { return Result<std::filesystem::path>(root / "data"); },
                  [&] { return Result<std::filesystem::path>(root / "config"); }};

    const std::string snapshot = full_snapshot();
    const Dispatcher dispatcher;
    const std::string save_args = "{\"snapshot\":" + snapshot + "}";
    // Runs one synchronous command as the page's call would, and keeps its answer.
    auto call = [&](std::string_view command, std::string_view args) {
        auto responder = std::make_shared<KeptAnswer>();
        if (!dispatcher.dispatch(command, args, app, responder) || !responder->ok) std::abort();
        return std::move(responder->text);
    };

    auto save = [&] { call("save_vault", save_args); };
    save();
    const std::string file_bytes = [&] {
        std::string bytes;
        auto& fs = vault::system_file_system();
        if (!fs.read_all(root / "data" / vault::vault_file_name, bytes)) std::abort();
        return bytes;
    }();
    std::size_t plaintext_size = 0;
    auto load = [&] { plaintext_size = call("load_vault", "{}").size(); };

    // Baselines, on the very bytes of the vault file: written durably, and read back and opened
    // with the user's key by the one-shot AEAD call the vault makes.
    if (sodium_init() < 0) return 1;
    std::string key;
    if (!vault::system_file_system().read_all(root / "config" / vault::key_file_name, key) || key.size() != vault::key_bytes)
        std::abort();
    const auto blob_start = vault::envelope_header.size();
    constexpr auto nonce_bytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    std::string read_back, opened(file_bytes.size(), '\0');
    auto raw_read_and_decrypt = [&] {
        if (!vault::system_file_system().read_all(root / "data" / vault::vault_file_name, read_back)) std::abort();
        const auto* blob = reinterpret_cast<const unsigned char*>(read_back.data() + blob_start);
        const std::size_t blob_size = read_back.size() - blob_start;
        unsigned long long opened_size = 0;
        if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(opened.data()), &opened_size,
                                                       nullptr, blob + 1 + nonce_bytes, blob_size - 1 - nonce_bytes,
                                                       blob, 1, blob + 1,
                                                       reinterpret_cast<const unsigned char*>(key.data())) != 0)
            std::abort();
    };

    auto [save_ms, raw_write_ms] = paired_medians(save, [&] { durable_raw_write(root / "raw" / "written", file_bytes); });
    auto [load_ms, raw_read_ms] = paired_medians(load, raw_read_and_decrypt);
    sodium_memzero(key.data(), key.size());

    std::printf("vault snapshot: %.2f MiB of JSON, %.2f MiB sealed file, median of %d rounds\n",
                plaintext_size / 1048576.0, file_bytes.size() / 1048576.0, rounds);
    std::printf("%-46s %8s %9s %8s  %s\n", "operation", "ms", "baseline", "ratio", "aim      baseline");
    report("save (parse+check+write+seal+durable replace)", save_ms, raw_write_ms, 2.0,
           "raw write+fsync+rename+dir fsync");
    report("load (read+open+parse+check)", load_ms, raw_read_ms, 1.5, "raw read+decrypt");
    std::filesystem::remove_all(root);
    return 0;
}
