// The Linux seal with a login keyring, against a keyring of the test's own that keeps its items
// as files (so that they outlive a process killed in the middle of a save). The real
// gnome-keyring-daemon on a private session bus is scripts/test-keyring's; these cases cover the
// seal's decisions, and a move from the key file stopped at each of its steps.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <cstdlib>
#include <sodium.h>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "vault/key_file_seal.h"
#include "vault/key_transfer.h"
#include "vault/login_keyring.h"
#include "vault/loose_keys.h"
#include "vault/user_seal.h"
#include "vault/vault_envelope.h"
#include "dying_file_system.h"
#include "failing_file_system.h"
#include "vault_fixture.h"

namespace halvora::vault {
namespace {

using testing::DyingFileSystem;
using testing::FailingFileSystem;
using testing::read_file;
using testing::Step;
using testing::stored_form;
using testing::TempFolders;
using testing::valid_snapshot;
using testing::write_file;

std::string sentence(std::string_view start, SealCode code) {
    std::string hint(keyring_hint(code));
    return std::string(start) + (hint.empty() ? "" : ": " + hint) + " (error " +
           std::to_string(static_cast<unsigned>(code)) + ").";
}
std::string open_message(SealCode code) { return sentence("The current-user seal could not open the vault", code); }
std::string protect_message(SealCode code) {
    return sentence("The current-user seal could not protect the vault", code);
}

// A keyring whose items are files in a folder, one per key id. `answer` other than ok makes
// every call give it, as a keyring without a service, hung, or failing would.
class FileKeyring : public LoginKeyring {
public:
    explicit FileKeyring(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
    }

    KeyringAnswer answer = KeyringAnswer::ok;
    bool locked = false;
    bool prompt_unlocks = false;  // what the user does at the unlock prompt
    int prompts = 0;
    // Stops the process after the item is stored, or after it is read back.
    enum class Kill { never, after_store, after_read_back } kill = Kill::never;
    bool read_back_differs = false;

    KeyringAnswer default_collection(bool& is_locked) override {
        is_locked = locked;
        return answer;
    }
    KeyringAnswer unlock_default_collection() override {
        if (answer != KeyringAnswer::ok) return answer;
        if (locked) prompt();
        return locked ? KeyringAnswer::locked : KeyringAnswer::ok;
    }
    KeyringAnswer lookup(const KeyId& id, VaultKey& key, bool may_prompt) override {
        if (answer != KeyringAnswer::ok) return answer;
        if (locked) {
            if (!may_prompt) return KeyringAnswer::locked;
            prompt();
            if (locked) return KeyringAnswer::locked;
        }
        auto file = folder_ / key_id_text(id);
        if (!std::filesystem::exists(file)) return KeyringAnswer::missing;
        std::string bytes = read_file(file);
        if (bytes.size() != key.bytes.size()) return KeyringAnswer::wrong_length;
        std::memcpy(key.bytes.data(), bytes.data(), bytes.size());
        if (read_back_differs) key.bytes[0] ^= 1;
        if (kill == Kill::after_read_back) ::raise(SIGKILL);
        return KeyringAnswer::ok;
    }
    KeyringAnswer store(const KeyId& id, const VaultKey& key) override {
        if (answer != KeyringAnswer::ok) return answer;
        if (locked) return KeyringAnswer::locked;
        write_file(folder_ / key_id_text(id), std::string_view(reinterpret_cast<const char*>(key.bytes.data()), key.bytes.size()));
        if (kill == Kill::after_store) ::raise(SIGKILL);
        return KeyringAnswer::ok;
    }

    KeyringAnswer remove(const KeyId& id) override {
        if (answer != KeyringAnswer::ok) return answer;
        if (locked) return KeyringAnswer::locked;
        std::filesystem::remove(folder_ / key_id_text(id));
        return KeyringAnswer::ok;
    }

    std::vector<std::string> items() const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) found.push_back(read_file(entry.path()));
        return found;
    }
    std::string item(const KeyId& id) const { return read_file(folder_ / key_id_text(id)); }
    void remove_all() { std::filesystem::remove_all(folder_), std::filesystem::create_directories(folder_); }

private:
    void prompt() {
        ++prompts;
        if (prompt_unlocks) locked = false;
    }
    std::filesystem::path folder_;
};

struct Keyringed {
    TempFolders folders;
    FileKeyring keyring{folders.root() / "keyring"};

    std::string save(std::string_view text, FileSystem& fs = system_file_system()) {
        simdjson::dom::parser parser;
        auto parsed = json::parse(parser, text);
        if (!parsed) return parsed.message();
        auto saved = save_vault(folders.app, fs, *parsed, keyring);
        return saved ? "saved" : saved.message();
    }
    std::string load() {
        auto loaded = load_vault(folders.app, system_file_system(), keyring);
        return loaded ? *loaded : loaded.message();
    }
    std::string load_without_keyring() {
        auto loaded = load_vault(folders.app, system_file_system(), no_keyring());
        return loaded ? *loaded : loaded.message();
    }
    UserSeal seal() { return UserSeal(folders.app, system_file_system(), folders.vault_file(), keyring); }
    // The vault's blob version, 0 with no vault.
    int version() {
        std::string bytes = read_file(folders.vault_file());
        return bytes.size() > envelope_header.size() ? static_cast<unsigned char>(bytes[envelope_header.size()]) : 0;
    }
    KeyId key_id() {
        std::string bytes = read_file(folders.vault_file());
        KeyId id{};
        std::memcpy(id.data(), bytes.data() + envelope_header.size() + 1, id.size());
        return id;
    }
    bool key_file() { return std::filesystem::exists(folders.key_file()); }
    // The ids of keys that may stand loose in the keyring, noted in the data folder.
    bool loose_keys() { return std::filesystem::exists(folders.data_dir() / loose_keys_file_name); }
    std::string forget() {
        auto left = forget_vault(folders.app, system_file_system(), keyring);
        if (!left) return left.message();
        return *left == KeyLeft::until_unlocked ? "key left until unlocked" : "forgotten";
    }
    // A vault sealed with the key file, as every vault before the keyring was.
    void key_file_vault(std::string_view text) {
        simdjson::dom::parser parser;
        auto parsed = json::parse(parser, text);
        ASSERT_TRUE(parsed);
        ASSERT_TRUE(save_vault(folders.app, system_file_system(), *parsed, no_keyring()));
        ASSERT_EQ(version(), 1);
    }
};

const std::string first = stored_form(valid_snapshot());
const std::string second = stored_form(valid_snapshot(R"("note":"second")"));

// What the user sees: the vault saves and opens as always; nothing in the config folder.
TEST(KeyringSeal, ANewVaultKeepsItsKeyInTheUnlockedKeyringAndWritesNoKeyFile) {
    Keyringed k;
    ASSERT_EQ(k.save(first), "saved");
    EXPECT_EQ(k.version(), keyring_seal_version);
    EXPECT_FALSE(k.key_file());
    ASSERT_EQ(k.keyring.items().size(), 1u);
    EXPECT_EQ(k.keyring.items()[0].size(), 32u);
    EXPECT_EQ(k.keyring.item(k.key_id()).size(), 32u);
    EXPECT_EQ(k.load(), first);
    // The next save keeps the same key and id.
    const KeyId id = k.key_id();
    ASSERT_EQ(k.save(second), "saved");
    EXPECT_EQ(k.key_id(), id);
    EXPECT_EQ(k.keyring.items().size(), 1u);
    EXPECT_EQ(k.load(), second);
    EXPECT_EQ(k.seal().protection(), UserSeal::Protection::login_keyring);
}

// Reading never guesses: a keyring vault is not opened from a key file, even one holding its key.
TEST(KeyringSeal, AKeyringVaultNeverOpensWithoutTheKeyring) {
    Keyringed k;
    ASSERT_EQ(k.save(first), "saved");
    write_file(k.folders.key_file(), k.keyring.item(k.key_id()));
    std::filesystem::permissions(k.folders.key_file(), std::filesystem::perms(0600));
    EXPECT_EQ(k.load_without_keyring(), open_message(SealCode::keyring_unavailable));
}

// And a key-file vault never opens with the keyring's key: its blob names no key id.
TEST(KeyringSeal, AKeyFileVaultOpensWithTheKeyFileOnly) {
    Keyringed k;
    k.key_file_vault(first);
    k.keyring.answer = KeyringAnswer::timed_out;  // never asked: a load takes no detour
    EXPECT_EQ(k.load(), first);
    std::filesystem::remove(k.folders.key_file());
    EXPECT_EQ(k.load(), open_message(SealCode::key_missing));
}

// Where no keyring answers, the key file as before.
TEST(KeyringSeal, WithoutAKeyringTheKeyFileIsUsed) {
    Keyringed k;
    k.keyring.answer = KeyringAnswer::no_keyring;
    ASSERT_EQ(k.save(first), "saved");
    EXPECT_EQ(k.version(), seal_version);
    EXPECT_TRUE(k.key_file());
    EXPECT_TRUE(k.keyring.items().empty());
    EXPECT_EQ(k.load(), first);
    EXPECT_EQ(k.seal().protection(), UserSeal::Protection::key_file);
}

// What the user sees: "... unlock your login keyring, then try again (error 18)." Nothing is written.
TEST(KeyringSeal, ALockedKeyringWhosePromptIsDismissedStopsTheSaveAndTheLoad) {
    Keyringed k;
    k.keyring.locked = true;
    EXPECT_EQ(k.save(first), protect_message(SealCode::keyring_locked));
    EXPECT_EQ(k.keyring.prompts, 1);
    EXPECT_FALSE(std::filesystem::exists(k.folders.vault_file()));
    EXPECT_FALSE(std::filesystem::exists(k.folders.temporary_file()));
    EXPECT_FALSE(k.key_file());

    k.keyring.locked = false;
    ASSERT_EQ(k.save(first), "saved");
    const std::string before = read_file(k.folders.vault_file());
    k.keyring.locked = true;
    EXPECT_EQ(k.load(), open_message(SealCode::keyring_locked));
    EXPECT_EQ(k.save(second), protect_message(SealCode::keyring_locked));
    EXPECT_EQ(read_file(k.folders.vault_file()), before);
    EXPECT_FALSE(k.key_file());
    // Unlocked at the prompt: it opens.
    k.keyring.prompt_unlocks = true;
    EXPECT_EQ(k.load(), first);
}

// What the user sees: "... your login keyring holds no key for it (error 19)."; the vault stays.
TEST(KeyringSeal, AKeyMissingFromTheKeyringIsNeverReplacedAndTheVaultNeverOverwritten) {
    Keyringed k;
    ASSERT_EQ(k.save(first), "saved");
    const std::string before = read_file(k.folders.vault_file());
    k.keyring.remove_all();
    EXPECT_EQ(k.load(), open_message(SealCode::keyring_key_missing));
    EXPECT_EQ(k.save(second), protect_message(SealCode::keyring_key_missing));
    EXPECT_EQ(read_file(k.folders.vault_file()), before);
    EXPECT_TRUE(k.keyring.items().empty());
    EXPECT_FALSE(k.key_file());
}

TEST(KeyringSeal, AHungOrFailingKeyringGivesItsSentenceAndWritesNothing) {
    for (auto [answer, code] : {std::pair{KeyringAnswer::timed_out, SealCode::keyring_timed_out},
                                std::pair{KeyringAnswer::failed, SealCode::keyring_failed}}) {
        Keyringed k;
        k.keyring.answer = answer;
        EXPECT_EQ(k.save(first), protect_message(code));
        EXPECT_FALSE(std::filesystem::exists(k.folders.vault_file()));
        EXPECT_FALSE(k.key_file());
        k.keyring.answer = KeyringAnswer::ok;
        ASSERT_EQ(k.save(first), "saved");
        k.keyring.answer = answer;
        EXPECT_EQ(k.load(), open_message(code));
    }
}

TEST(KeyringSeal, AKeyThatReadsBackDifferentIsNeverUsed) {
    Keyringed k;
    k.keyring.read_back_differs = true;
    EXPECT_EQ(k.save(first), protect_message(SealCode::keyring_key_mismatch));
    EXPECT_FALSE(std::filesystem::exists(k.folders.vault_file()));
    // The key it stored stays no longer than the next save that goes through.
    EXPECT_EQ(k.keyring.items().size(), 1u);
    k.keyring.read_back_differs = false;
    ASSERT_EQ(k.save(first), "saved");
    EXPECT_EQ(k.keyring.items().size(), 1u);
    EXPECT_EQ(k.load(), first);
}

// A save that cannot write its file, or cannot move it into place, keeps no key for it in the
// keyring, or keeps the one its next try takes again: however often it fails, the save that goes
// through leaves one item, the vault's, and no copies of the live key under ids no file names.
TEST(KeyringSeal, SavesThatFailLeaveNoKeysBehindInTheKeyring) {
    const std::string not_written = "Lioro could not write the encrypted vault update.";
    enum class InTheWay { nothing, temporary_file, vault_file };  // a folder standing at that place
    struct Case {
        std::string name;
        bool moving;  // a key-file vault moving into the keyring; else a new vault
        InTheWay folder;
        Step step;  // the file step that fails
        std::string message;
        std::size_t items_meanwhile;
    } cases[] = {
        {"new vault, a folder at the temporary file", false, InTheWay::temporary_file, Step::none, not_written, 0},
        {"new vault, a read-only folder", false, InTheWay::nothing, Step::create, not_written, 0},
        {"new vault, a full disk", false, InTheWay::nothing, Step::write, not_written, 0},
        {"new vault, a flush that fails", false, InTheWay::nothing, Step::sync, not_written, 0},
        // Stored, then not moved: the retry takes the key that the file left in place names.
        {"new vault, a folder at the vault file", false, InTheWay::vault_file, Step::none,
         "Lioro could not replace the previous encrypted vault.", 1},
        // The new key is noted in the data folder before it is stored, through a rename too.
        {"new vault, a rename that fails", false, InTheWay::nothing, Step::rename, not_written, 0},
        // The key file's key goes to the keyring before the seal, under an id of its own.
        {"move, a folder at the temporary file", true, InTheWay::temporary_file, Step::none, not_written, 1},
        {"move, a read-only folder", true, InTheWay::nothing, Step::create, not_written, 1},
        {"move, a full disk", true, InTheWay::nothing, Step::write, not_written, 1},
        {"move, a rename that fails", true, InTheWay::nothing, Step::rename,
         "Lioro could not finish the encrypted vault update.", 1},
    };
    for (const auto& c : cases) {
        Keyringed k;
        if (c.moving) k.key_file_vault(first);
        const std::string key_file_key = c.moving ? read_file(k.folders.key_file()) : "";
        std::filesystem::path folder;
        if (c.folder == InTheWay::temporary_file) folder = k.folders.temporary_file();
        if (c.folder == InTheWay::vault_file) folder = k.folders.vault_file();
        if (!folder.empty()) std::filesystem::create_directories(folder);
        FailingFileSystem failing(c.step);
        for (int attempt = 0; attempt < 3; ++attempt) EXPECT_EQ(k.save(second, failing), c.message) << c.name;
        EXPECT_EQ(k.keyring.items().size(), c.items_meanwhile) << c.name;

        if (!folder.empty()) std::filesystem::remove_all(folder);
        ASSERT_EQ(k.save(second), "saved") << c.name;
        EXPECT_EQ(k.keyring.items().size(), 1u) << c.name;
        EXPECT_FALSE(k.loose_keys()) << c.name;
        if (c.moving) {
            EXPECT_EQ(k.keyring.item(k.key_id()), key_file_key) << c.name;
            EXPECT_FALSE(k.key_file()) << c.name;
        }
        EXPECT_EQ(k.load(), second) << c.name;
    }
}

TEST(KeyringSeal, TheKeyIdIsAuthenticated) {
    Keyringed k;
    ASSERT_EQ(k.save(first), "saved");
    // Another vault's id whose item holds this very key: the cipher still refuses it.
    std::string bytes = read_file(k.folders.vault_file());
    KeyId other = k.key_id();
    other[0] ^= 1;
    VaultKey key;
    std::string item = k.keyring.item(k.key_id());
    std::memcpy(key.bytes.data(), item.data(), item.size());
    ASSERT_EQ(k.keyring.store(other, key), KeyringAnswer::ok);
    bytes[envelope_header.size() + 1] ^= 1;
    write_file(k.folders.vault_file(), bytes);
    EXPECT_EQ(k.load(), open_message(SealCode::blob_rejected));
}

// What the user sees: nothing; after the save the vault's key lives in the keyring only.
TEST(KeyringMove, AKeyFileVaultMovesIntoTheUnlockedKeyringAtItsNextSave) {
    Keyringed k;
    k.key_file_vault(first);
    const std::string key = read_file(k.folders.key_file());
    EXPECT_EQ(k.seal().protection(), UserSeal::Protection::key_file);
    ASSERT_EQ(k.save(second), "saved");
    EXPECT_EQ(k.version(), keyring_seal_version);
    EXPECT_EQ(k.keyring.item(k.key_id()), key);  // the same key, now in the keyring
    EXPECT_FALSE(k.key_file());
    EXPECT_EQ(k.load(), second);
    EXPECT_EQ(k.seal().protection(), UserSeal::Protection::login_keyring);
}

// The move never prompts and never fails a save: without an unlocked keyring it waits.
TEST(KeyringMove, ALockedAbsentOrFailingKeyringLeavesTheKeyFileVaultAsItIs) {
    for (int variant = 0; variant < 4; ++variant) {
        Keyringed k;
        k.key_file_vault(first);
        if (variant == 0) k.keyring.locked = true;
        if (variant == 1) k.keyring.answer = KeyringAnswer::no_keyring;
        if (variant == 2) k.keyring.answer = KeyringAnswer::timed_out;
        if (variant == 3) k.keyring.read_back_differs = true;
        ASSERT_EQ(k.save(second), "saved") << variant;
        EXPECT_EQ(k.version(), seal_version) << variant;
        EXPECT_TRUE(k.key_file()) << variant;
        EXPECT_EQ(k.keyring.prompts, 0) << variant;
        EXPECT_EQ(k.load_without_keyring(), second) << variant;
    }
}

// Steps: keyring store, read back, then the file points of DyingFileSystem (temporary file,
// rename, folder flush, key file removal). Afterwards the vault opens with the key that the
// completed steps name, and the next save finishes the move.
TEST(KeyringMove, AMoveKilledAtAnyStepLeavesAVaultThatOpensWithTheKeyItNames) {
    const int steps = 2 + DyingFileSystem::points;
    for (int step = 0; step < steps; ++step) {
        Keyringed k;
        k.key_file_vault(first);
        const std::string key = read_file(k.folders.key_file());
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (step == 0) k.keyring.kill = FileKeyring::Kill::after_store;
            if (step == 1) k.keyring.kill = FileKeyring::Kill::after_read_back;
            DyingFileSystem dying(step - 2);
            k.save(second, dying);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << step;

        // Before the rename (point 6) the key-file vault stands, and its key file with it;
        // after it the keyring vault, whose key is the keyring's copy of the same key.
        const bool moved = step >= 2 + 6;
        if (moved) {
            EXPECT_EQ(k.version(), keyring_seal_version) << "step " << step;
            EXPECT_EQ(k.keyring.item(k.key_id()), key) << "step " << step;
            EXPECT_EQ(k.load(), second) << "step " << step;
        } else {
            EXPECT_EQ(k.version(), seal_version) << "step " << step;
            EXPECT_TRUE(k.key_file()) << "step " << step;
            EXPECT_EQ(k.load_without_keyring(), first) << "step " << step;
        }
        // The next save finishes the move: one vault under the keyring's key, no key file.
        ASSERT_EQ(k.save(valid_snapshot()), "saved") << "step " << step;
        EXPECT_EQ(k.version(), keyring_seal_version) << "step " << step;
        EXPECT_EQ(k.keyring.item(k.key_id()), key) << "step " << step;
        EXPECT_FALSE(k.key_file()) << "step " << step;
        EXPECT_EQ(k.keyring.items().size(), 1u) << "step " << step;
        EXPECT_EQ(k.load(), first) << "step " << step;
    }
}

// A first save killed once its new key is stored, before its file moved into place: the next
// save that goes through takes that key again, or, where it took another road (no keyring
// answered, so the key file), a later one removes it. The keyring ends with the vault's key only.
TEST(KeyringSeal, AKeyLeftByAFirstSaveCutOffAfterTheStoreIsTakenAgainOrRemoved) {
    for (bool keyring_at_the_next_save : {true, false}) {
        Keyringed k;
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            k.keyring.kill = FileKeyring::Kill::after_store;
            k.save(first);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ASSERT_EQ(k.keyring.items().size(), 1u);
        const std::string left = k.keyring.items()[0];

        if (!keyring_at_the_next_save) {
            k.keyring.answer = KeyringAnswer::no_keyring;
            ASSERT_EQ(k.save(second), "saved");
            EXPECT_EQ(k.version(), seal_version);
            EXPECT_TRUE(k.loose_keys());
            k.keyring.answer = KeyringAnswer::ok;
        }
        ASSERT_EQ(k.save(second), "saved") << keyring_at_the_next_save;
        EXPECT_EQ(k.version(), keyring_seal_version);
        ASSERT_EQ(k.keyring.items().size(), 1u) << keyring_at_the_next_save;
        EXPECT_EQ(k.keyring.items()[0] == left, keyring_at_the_next_save);
        EXPECT_FALSE(k.loose_keys());
        EXPECT_EQ(k.load(), second);
    }
}

// What the user sees: "The encrypted local vault was removed.", and where the keyring is locked
// (or none answers), that its key goes once the keyring is unlocked. The key goes after the
// vault: at once, or at the first start (a load) that finds the keyring unlocked.
TEST(KeyringForget, TheKeyGoesAfterTheVaultAtOnceOrAtTheFirstStartWithTheKeyringUnlocked) {
    struct Case {
        std::string name;
        std::function<void(Keyringed&)> before;  // what stands when the user forgets
        std::function<void(FileKeyring&)> keyring_then;
        std::string answer;
        std::size_t items_meanwhile;
    };
    auto keyring_vault = [](Keyringed& k) { ASSERT_EQ(k.save(first), "saved"); };
    auto as_it_is = [](FileKeyring&) {};
    const Case cases[] = {
        {"keyring vault", keyring_vault, as_it_is, "forgotten", 0},
        {"key-file vault", [](Keyringed& k) { k.key_file_vault(first); }, as_it_is, "forgotten", 0},
        // Stored, then not moved into place: the temporary file names the key.
        {"a new vault's save that could not move its file",
         [](Keyringed& k) {
             std::filesystem::create_directories(k.folders.vault_file());
             ASSERT_EQ(k.save(first), "Lioro could not replace the previous encrypted vault.");
             std::filesystem::remove(k.folders.vault_file());
             ASSERT_EQ(k.keyring.items().size(), 1u);
         },
         as_it_is, "forgotten", 0},
        // The key file's key stored in the keyring, then the save failed: a key-file vault stands.
        {"a move whose save failed",
         [](Keyringed& k) {
             k.key_file_vault(first);
             FailingFileSystem failing(Step::create);
             ASSERT_NE(k.save(second, failing), "saved");
             ASSERT_EQ(k.keyring.items().size(), 1u);
         },
         as_it_is, "forgotten", 0},
        {"keyring vault, keyring locked", keyring_vault, [](FileKeyring& r) { r.locked = true; },
         "key left until unlocked", 1},
        {"keyring vault, no keyring answers", keyring_vault,
         [](FileKeyring& r) { r.answer = KeyringAnswer::no_keyring; }, "key left until unlocked", 1},
        {"keyring vault, the keyring hung", keyring_vault,
         [](FileKeyring& r) { r.answer = KeyringAnswer::timed_out; }, "key left until unlocked", 1},
    };
    for (const auto& c : cases) {
        Keyringed k;
        c.before(k);
        c.keyring_then(k.keyring);
        EXPECT_EQ(k.forget(), c.answer) << c.name;
        EXPECT_FALSE(std::filesystem::exists(k.folders.vault_file())) << c.name;
        EXPECT_FALSE(std::filesystem::exists(k.folders.temporary_file())) << c.name;
        EXPECT_FALSE(k.key_file()) << c.name;
        EXPECT_EQ(k.keyring.items().size(), c.items_meanwhile) << c.name;
        // A start while it stays so removes nothing and prompts for nothing.
        EXPECT_EQ(k.load(), "null") << c.name;
        EXPECT_EQ(k.keyring.items().size(), c.items_meanwhile) << c.name;
        EXPECT_EQ(k.keyring.prompts, 0) << c.name;

        k.keyring.answer = KeyringAnswer::ok;
        k.keyring.locked = false;
        EXPECT_EQ(k.load(), "null") << c.name;
        EXPECT_TRUE(k.keyring.items().empty()) << c.name;
        EXPECT_FALSE(k.loose_keys()) << c.name;
    }
}

// Only this data folder's loose keys go: the key of a vault in place, another vault's item, and a
// key that a loose id names while the vault in place names it too, all stay.
TEST(KeyringForget, OnlyTheLooseKeysThatNoVaultInPlaceNamesGo) {
    Keyringed other;
    ASSERT_EQ(other.save(first), "saved");
    Keyringed k;
    ASSERT_EQ(k.save(first), "saved");
    // Both vaults' items in the one keyring, as two data folders of one user would have them.
    VaultKey key;
    const std::string item = other.keyring.item(other.key_id());
    std::memcpy(key.bytes.data(), item.data(), item.size());
    ASSERT_EQ(k.keyring.store(other.key_id(), key), KeyringAnswer::ok);
    ASSERT_TRUE(note_loose_keys(system_file_system(), k.folders.data_dir(), {k.key_id()}));
    ASSERT_EQ(k.save(second), "saved");
    EXPECT_EQ(k.keyring.items().size(), 2u);
    EXPECT_FALSE(k.loose_keys());
    EXPECT_EQ(k.forget(), "forgotten");
    ASSERT_EQ(k.keyring.items().size(), 1u);
    EXPECT_EQ(k.keyring.items()[0], item);
}

// The key carried to a new computer in a file: out of the old keyring, into a new, empty one.
TEST(KeyringCarry, TheKeyTakenOutOpensTheVaultFromANewKeyring) {
    Keyringed k;
    ASSERT_EQ(k.save(first), "saved");
    const auto carried = k.folders.root() / "halvora-vault-key";
    ASSERT_TRUE(export_vault_key(k.folders.app, system_file_system(), carried, k.keyring));
    EXPECT_EQ(read_file(carried), k.keyring.item(k.key_id()));
    EXPECT_EQ(std::filesystem::status(carried).permissions(), std::filesystem::perms(0600));
    // Never written over, not even with the same key.
    write_file(carried, "kept");
    EXPECT_EQ(export_vault_key(k.folders.app, system_file_system(), carried, k.keyring).message(),
              "A file named " + carried.string() + " is already there: the key is never written over one.");
    EXPECT_EQ(read_file(carried), "kept");
    write_file(carried, k.keyring.item(k.key_id()));

    k.keyring.remove_all();
    EXPECT_EQ(k.load(), open_message(SealCode::keyring_key_missing));
    // Locked, the prompt shown and dismissed: nothing stored.
    k.keyring.locked = true;
    EXPECT_EQ(import_vault_key(k.folders.app, system_file_system(), carried, k.keyring).message(),
              "The vault's key could not be put into your login keyring: unlock your login keyring, then try again (error 18).");
    EXPECT_EQ(k.keyring.prompts, 1);
    k.keyring.prompt_unlocks = true;
    ASSERT_TRUE(import_vault_key(k.folders.app, system_file_system(), carried, k.keyring));
    EXPECT_EQ(k.keyring.items().size(), 1u);
    EXPECT_EQ(k.load(), first);
    ASSERT_EQ(k.save(second), "saved");
    EXPECT_FALSE(k.key_file());
}

// Taken out, too, only a key that opens the vault in place; and neither way while a save or
// a forget holds the vault's folder.
TEST(KeyringCarry, OnlyAKeyThatOpensTheVaultIsTakenOutAndNeitherWayDuringASave) {
    Keyringed k;
    ASSERT_EQ(k.save(first), "saved");
    const auto carried = k.folders.root() / "halvora-vault-key";
    auto take_out = [&](FileSystem& fs) {
        auto answer = export_vault_key(k.folders.app, fs, carried, k.keyring);
        return answer ? std::string("taken out") : answer.message();
    };
    auto put_in = [&](FileSystem& fs) {
        auto answer = import_vault_key(k.folders.app, fs, carried, k.keyring);
        return answer ? std::string("put in") : answer.message();
    };
    const std::string key = k.keyring.item(k.key_id());
    auto keep = [&](const std::string& bytes) {
        VaultKey stored;
        std::memcpy(stored.bytes.data(), bytes.data(), stored.bytes.size());
        ASSERT_EQ(k.keyring.store(k.key_id(), stored), KeyringAnswer::ok);
    };
    // The item under the vault's id holds another key: damaged, or written over.
    std::string other = key;
    other[7] ^= 1;
    keep(other);
    EXPECT_EQ(take_out(system_file_system()),
              "The key in your login keyring does not open the vault here: it is damaged, or the vault is.");
    EXPECT_FALSE(std::filesystem::exists(carried));
    keep(key);

    const std::string busy = "Another window is saving the vault: try again once it is done.";
    FailingFileSystem held_elsewhere(Step::lock);
    EXPECT_EQ(take_out(held_elsewhere), busy);
    EXPECT_FALSE(std::filesystem::exists(carried));
    write_file(carried, key);
    k.keyring.remove_all();
    EXPECT_EQ(put_in(held_elsewhere), busy);
    EXPECT_TRUE(k.keyring.items().empty());
    EXPECT_EQ(put_in(system_file_system()), "put in");
    EXPECT_EQ(k.load(), first);
}

// What is refused, with the keyring left empty: a key that does not open this vault, a file
// that holds no key, a vault that is not sealed in a keyring, no vault at all.
TEST(KeyringCarry, OnlyAKeyThatOpensAKeyringVaultIsStored) {
    Keyringed k;
    const auto carried = k.folders.root() / "halvora-vault-key";
    auto import = [&] {
        auto answer = import_vault_key(k.folders.app, system_file_system(), carried, k.keyring);
        return answer ? std::string("stored") : answer.message();
    };
    write_file(carried, std::string(32, 'k'));
    EXPECT_EQ(import(), "There is no vault here: its file must be in place first.");
    ASSERT_EQ(k.save(first), "saved");
    const std::string key = k.keyring.item(k.key_id());
    k.keyring.remove_all();
    std::string other = key;
    other[5] ^= 1;
    for (const auto& [bytes, expected] : std::vector<std::pair<std::string, std::string>>{
             {other, "This key does not open the vault here: it is another vault's key, or damaged."},
             {key.substr(0, 31), "The file " + carried.string() + " holds no vault key: a key is 32 bytes."},
             {key + "\n", "The file " + carried.string() + " holds no vault key: a key is 32 bytes."},
         }) {
        write_file(carried, bytes);
        EXPECT_EQ(import(), expected);
        EXPECT_TRUE(k.keyring.items().empty());
    }
    std::filesystem::remove(carried);
    EXPECT_EQ(import(), "The key's file " + carried.string() + " could not be read.");

    Keyringed old;
    old.key_file_vault(first);
    const std::string not_in_keyring = "This vault is not sealed in a login keyring: its key is the key file " +
                                       old.folders.key_file().string() + ", carried as it is.";
    EXPECT_EQ(export_vault_key(old.folders.app, system_file_system(), carried, old.keyring).message(), not_in_keyring);
    EXPECT_FALSE(std::filesystem::exists(carried));
    write_file(carried, read_file(old.folders.key_file()));
    EXPECT_EQ(import_vault_key(old.folders.app, system_file_system(), carried, old.keyring).message(), not_in_keyring);
    EXPECT_TRUE(old.keyring.items().empty());
}

// Run by scripts/test-keyring inside a session with an unlocked gnome-keyring-daemon (skipped
// anywhere else): one process, as the window is, reads its key; the daemon is killed and started
// again under it; the same process finds the key again and not a stale connection.
TEST(LiveKeyring, ADaemonThatDiedAndCameBackIsFoundAgain) {
    const char* live = std::getenv("HALVORA_LIVE_KEYRING");
    const char* restart = std::getenv("HALVORA_KEYRING_RESTART");
    if (!live || std::string(live) != "1" || !restart) GTEST_SKIP() << "only inside scripts/test-keyring";
    LoginKeyring& keyring = system_keyring(UnlockPrompt::never);
    KeyId id;
    randombytes_buf(id.data(), id.size());
    VaultKey key, back;
    randombytes_buf(key.bytes.data(), key.bytes.size());
    bool locked = true;
    ASSERT_EQ(keyring.default_collection(locked), KeyringAnswer::ok);
    ASSERT_FALSE(locked);
    ASSERT_EQ(keyring.store(id, key), KeyringAnswer::ok);
    ASSERT_EQ(keyring.lookup(id, back, false), KeyringAnswer::ok);
    ASSERT_EQ(std::memcmp(back.bytes.data(), key.bytes.data(), key.bytes.size()), 0);
    ASSERT_EQ(std::system(restart), 0);
    VaultKey again;
    EXPECT_EQ(keyring.lookup(id, again, false), KeyringAnswer::ok);
    EXPECT_EQ(std::memcmp(again.bytes.data(), key.bytes.data(), key.bytes.size()), 0);
}

// Run by scripts/test-keyring in a session with an unlocked gnome-keyring-daemon (skipped anywhere
// else): a first save, killed once the real keyring holds its new key, before its file moved into
// place. The script then looks at what the next saves do with that key.
TEST(LiveKeyring, AFirstSaveKilledOnceItsKeyIsStored) {
    const char* live = std::getenv("HALVORA_LIVE_KEYRING");
    if (!live || std::string(live) != "1" || !std::getenv("HALVORA_KEYRING_KILL_SAVE"))
        GTEST_SKIP() << "only inside scripts/test-keyring";
    class DiesOnceStored final : public LoginKeyring {
    public:
        explicit DiesOnceStored(LoginKeyring& real) : real_(real) {}
        KeyringAnswer default_collection(bool& locked) override { return real_.default_collection(locked); }
        KeyringAnswer unlock_default_collection() override { return real_.unlock_default_collection(); }
        KeyringAnswer lookup(const KeyId& id, VaultKey& key, bool may_prompt) override {
            return real_.lookup(id, key, may_prompt);
        }
        KeyringAnswer store(const KeyId& id, const VaultKey& key) override {
            if (real_.store(id, key) == KeyringAnswer::ok) ::raise(SIGKILL);
            return KeyringAnswer::failed;
        }
        KeyringAnswer remove(const KeyId& id) override { return real_.remove(id); }

    private:
        LoginKeyring& real_;
    };
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DiesOnceStored dying(system_keyring(UnlockPrompt::never));
        simdjson::dom::parser parser;
        auto parsed = json::parse(parser, valid_snapshot());
        if (parsed) (void)save_vault(user_app_handle(UnlockPrompt::never), system_file_system(), *parsed, dying);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// Run by scripts/test-keyring with the login keyring locked and the user at the session's display,
// who types the password into the unlock prompt once it shows (skipped anywhere else): the load
// of the command-line tool answers at once that the keyring is locked; the window's load shows
// the prompt and, once it is answered, opens the vault.
TEST(LiveKeyring, TheWindowAsksToUnlockTheCommandLineNever) {
    const char* live = std::getenv("HALVORA_LIVE_KEYRING");
    if (!live || std::string(live) != "1" || !std::getenv("HALVORA_KEYRING_LOCKED"))
        GTEST_SKIP() << "only inside scripts/test-keyring";
    // As the command does for each caller: the keyring that may prompt for it, or never.
    auto load_as = [](UnlockPrompt prompt) {
        return load_vault(user_app_handle(prompt), system_file_system(), system_keyring(prompt));
    };
    auto refused = load_as(UnlockPrompt::never);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.message(), open_message(SealCode::keyring_locked));
    auto loaded = load_as(UnlockPrompt::shown);
    ASSERT_TRUE(loaded) << loaded.message();
    EXPECT_NE(*loaded, "null");
}

}  // namespace
}  // namespace halvora::vault
