// What the back end leaves in its own memory once a command is answered: the buffers it keeps
// for speed must not keep the user's words until the process exits.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sodium.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/dispatcher.h"
#include "support/kept_answer.h"
#include "vault/vault_fixture.h"

namespace halvora::vault {
namespace {

using halvora::testing::KeptAnswer;
using testing::TempFolders;
using testing::valid_snapshot;

// The marker is held only masked, so that the test's own copy is never a match.
constexpr unsigned char mask = 0x5a;

// AddressSanitizer reserves terabytes of writable shadow memory, which the scan below would read
// page by page for many minutes, and its allocator keeps freed blocks in a quarantine of its
// own: what the scan finds there says nothing about the program as it ships.
#if defined(__SANITIZE_ADDRESS__)
#define HALVORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALVORA_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef HALVORA_ADDRESS_SANITIZER
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif

struct Marker {
    std::vector<unsigned char> masked;

    static Marker random(std::size_t size) {
        Marker marker;
        for (std::size_t i = 0; i < size; ++i)
            marker.masked.push_back(static_cast<unsigned char>('a' + randombytes_uniform(26)) ^ mask);
        return marker;
    }

    // `size` bytes from the middle of `file`, read straight into the masked form.
    static Marker from_file(const std::filesystem::path& file, std::size_t size) {
        Marker marker;
        marker.masked.resize(size);
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        auto middle = static_cast<off_t>(std::filesystem::file_size(file) / 2);
        EXPECT_EQ(::pread(fd, marker.masked.data(), size, middle), static_cast<ssize_t>(size));
        ::close(fd);
        for (unsigned char& byte : marker.masked) byte ^= mask;
        return marker;
    }

    // Where the plain marker starts in [data, data + size), or nullptr.
    const char* find_in(const char* data, std::size_t size) const {
        const auto first = static_cast<unsigned char>(masked[0] ^ mask);
        const char* end = data + size;
        for (const char* at = data; end - at >= static_cast<std::ptrdiff_t>(masked.size()); ++at) {
            at = static_cast<const char*>(std::memchr(at, first, static_cast<std::size_t>(end - at)));
            if (!at || end - at < static_cast<std::ptrdiff_t>(masked.size())) return nullptr;
            std::size_t i = 1;
            while (i < masked.size() && (static_cast<unsigned char>(at[i]) ^ mask) == masked[i]) ++i;
            if (i == masked.size()) return at;
        }
        return nullptr;
    }
};

// The writable private mappings of this process (heap, thread stacks, the stack, library data)
// that hold the plain marker. Read through /proc/self/mem, which fails a page it cannot read
// instead of faulting.
std::vector<std::string> mappings_holding(const Marker& marker) {
    std::vector<std::string> found;
    int memory = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (memory < 0) return {"/proc/self/mem cannot be opened"};
    const std::size_t overlap = marker.masked.size() - 1;
    std::vector<char> chunk((1 << 20) + overlap);
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, permissions;
        fields >> range >> permissions;
        if (permissions.size() < 4 || permissions[0] != 'r' || permissions[1] != 'w' || permissions[3] != 'p') continue;
        std::uintptr_t begin = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
        std::uintptr_t end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
        for (std::uintptr_t at = begin; at < end; at += chunk.size() - overlap) {
            std::size_t want = std::min<std::uintptr_t>(chunk.size(), end - at);
            ssize_t got = ::pread(memory, chunk.data(), want, static_cast<off_t>(at));
            if (got <= 0) break;
            // The chunk itself holds the last bytes read, so a hit that was read from it is
            // only an echo of one already counted.
            auto read_from_chunk = [&](const char* hit) {
                auto source = at + static_cast<std::uintptr_t>(hit - chunk.data());
                auto chunk_begin = reinterpret_cast<std::uintptr_t>(chunk.data());
                return source >= chunk_begin && source < chunk_begin + chunk.size();
            };
            const char* hit = marker.find_in(chunk.data(), static_cast<std::size_t>(got));
            while (hit && read_from_chunk(hit))
                hit = marker.find_in(hit + 1, static_cast<std::size_t>(chunk.data() + got - (hit + 1)));
            if (hit) {
                found.push_back(line);
                break;
            }
        }
    }
    ::close(memory);
    sodium_memzero(chunk.data(), chunk.size());
    return found;
}

void wipe(std::string& text) { sodium_memzero(text.data(), text.size()); }

TEST(CommandMemory, NoCopyOfTheSnapshotOutlivesASaveAndALoad) {
    if (address_sanitizer) GTEST_SKIP() << "scanning process memory is meaningless under AddressSanitizer";
    ASSERT_GE(sodium_init(), 0);
    TempFolders folders;
    const Dispatcher dispatcher;
    const Marker marker = Marker::random(120);

    // {"snapshot":{... "note":"<marker>" ...}} written byte by byte into one buffer that never
    // grows, so the test leaves no copy of its own behind.
    const std::string around = valid_snapshot(R"("note":"@")");
    const std::size_t at = around.find('@');
    std::string args;
    args.reserve(around.size() + marker.masked.size() + 16);
    args.append(R"({"snapshot":)").append(around, 0, at);
    for (unsigned char byte : marker.masked) args.push_back(static_cast<char>(byte ^ mask));
    args.append(around, at + 1).append("}");
    ASSERT_FALSE(mappings_holding(marker).empty()) << "the scan must see the test's own copy";

    auto saved = std::make_shared<KeptAnswer>();
    ASSERT_TRUE(dispatcher.dispatch("save_vault", args, folders.app, saved));
    ASSERT_TRUE(saved->ok) << saved->text;
    wipe(args);  // the page's copy, which the shell owns
    EXPECT_EQ(::testing::PrintToString(mappings_holding(marker)), "{}") << "after the save";

    auto loaded = std::make_shared<KeptAnswer>();
    ASSERT_TRUE(dispatcher.dispatch("load_vault", "", folders.app, loaded));
    ASSERT_TRUE(loaded->ok) << loaded->text;
    ASSERT_NE(marker.find_in(loaded->text.data(), loaded->text.size()), nullptr) << "the snapshot came back";
    wipe(loaded->text);  // handed to the page
    EXPECT_EQ(::testing::PrintToString(mappings_holding(marker)), "{}") << "after the load";
    // Nor the sealed bytes: the key stays on disk after a forget, so they would still open.
    EXPECT_EQ(::testing::PrintToString(mappings_holding(Marker::from_file(folders.vault_file(), 120))), "{}")
        << "the sealed file after the load";
}

}  // namespace
}  // namespace halvora::vault
