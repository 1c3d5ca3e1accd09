// The two command-line programs, run as real processes: halvora-invoke (src/invoke) and the
// build tool that embeds the front end (tools/embed_assets.cpp).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The parent's environment is copied from here into each child, minus the user's folders.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// exit_code stays -1 when the program could not start or did not exit normally.
struct ProcessRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const fs::path& path, std::string_view bytes) {
    // Creates any missing parent folders first, so fixture files can be placed at any depth.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = std::getenv("HALVORA_TEST_BIN_DIR");
        // The programs are found through this variable; without it the test is skipped, not
        // failed.
        if (!bin) GTEST_SKIP() << "HALVORA_TEST_BIN_DIR is not set; run through ctest";
        bin_dir_ = bin;
        char pattern[] = "/tmp/halvora-cli-XXXXXX";
        // mkdtemp fills in the X's in place. On failure home_ stays empty, so TearDown removes
        // nothing.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home_ = pattern;
    }
    void TearDown() override {
        if (!home_.empty()) fs::remove_all(home_);
    }

    // Runs a program of the build with its streams in files and the user's folders in a
    // temporary home, so nothing of the real user is read or written.
    ProcessRun run(const std::string& program, const std::vector<std::string>& args, std::string_view input = "") {
        // All three streams are files in the temporary home, truncated again on each run.
        const fs::path in = home_ / "stdin", out = home_ / "stdout", err = home_ / "stderr";
        write_file(in, input);

        std::vector<std::string> env_strings;
        for (char** e = environ; *e; ++e) {
            std::string_view entry = *e;
            // The parent's home and XDG folders are left out and then replaced below, so data and
            // config resolve inside the temporary home.
            if (!entry.starts_with("HOME=") && !entry.starts_with("XDG_DATA_HOME=") &&
                !entry.starts_with("XDG_CONFIG_HOME=")) {
                env_strings.emplace_back(entry);
            }
        }
        env_strings.push_back("HOME=" + home_.string());
        env_strings.push_back("XDG_DATA_HOME=" + (home_ / "data").string());
        env_strings.push_back("XDG_CONFIG_HOME=" + (home_ / "config").string());

        const std::string path = (bin_dir_ / program).string();
        // argv[0] is the full path. The const_casts only fit posix_spawn's signature, and the
        // strings must outlive the call.
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        // envp points into env_strings, which must not grow after this point.
        for (std::string& e : env_strings) envp.push_back(e.data());
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child opens these as descriptors 0, 1 and 2 before the program starts.
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ProcessRun result;
        // On a failed start the test is marked failed and exit code -1 is returned.
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << path;
            return result;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal also gives -1.
        result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // The files are read only after waitpid, so the output is complete.
        result.out = read_file(out);
        result.err = read_file(err);
        return result;
    }

    fs::path bin_dir_;
    fs::path home_;
};

TEST_F(CommandLine, InvokeAnswersOnStdoutFailsOnStderrAndRefusesWrongUsage) {
    struct Case {
        std::vector<std::string> args;
        std::string input;
        int exit_code;
        std::string out;
        std::string err;  // exact, or a prefix when it ends in "..."
    };
    // Wrong usage exits with 2 and prints this line; a command that runs and fails exits with 1
    // and prints its message.
    const std::string usage = "usage: halvora-invoke COMMAND [JSON-ARGS | -]...";
    // 13 MiB of padding; the command still reads all of standard input before it reports the
    // missing snapshot.
    const std::string big_padding(13 * 1024 * 1024, 'x');
    const Case cases[] = {
        {{}, "", 2, "", usage},
        {{"load_vault", "{}", "extra"}, "", 2, "", usage},
        {{"Load_Vault"}, "", 1, "", "Command Load_Vault not found\n"},
        {{"run_local_prompt", R"({"prompt":5,"context":""})"}, "", 1, "",
         "Command run_local_prompt expects its argument prompt to be a string.\n"},
        {{"save_vault", "-"}, R"({"snapshot-less":true})", 1, "",
         "Command save_vault is missing its argument snapshot.\n"},
        // Standard input carries what no command line could, read whole.
        {{"save_vault", "-"}, R"({"padding":")" + big_padding + R"("})", 1, "",
         "Command save_vault is missing its argument snapshot.\n"},
        {{"save_vault", "-"}, R"({"snapshot":)", 1, "",
         "Command save_vault received arguments that are not valid JSON.\n"},
        // The key's carriers, where there is nothing to carry: the keyring is never asked.
        {{"--export-vault-key"}, "", 2, "", usage},
        {{"--export-vault-key", "key"}, "", 1, "", "There is no vault here: its file must be in place first.\n"},
        {{"--import-vault-key", "no-such-key"}, "", 1, "", "The key's file no-such-key could not be read.\n"},
    };
    for (const Case& c : cases) {
        const ProcessRun r = run("halvora-invoke", c.args, c.input);
        const std::string label = c.args.empty() ? "(no arguments)" : c.args[0];
        EXPECT_EQ(r.exit_code, c.exit_code) << label;
        EXPECT_EQ(r.out, c.out) << label;
        // An expected text ending in "..." is matched as a prefix: "abc..." accepts any stderr
        // that begins with "abc".
        if (c.err.ends_with("...")) {
            EXPECT_TRUE(r.err.starts_with(c.err.substr(0, c.err.size() - 3))) << label << ": " << r.err;
        } else {
            EXPECT_EQ(r.err, c.err) << label;
        }
    }
}

TEST_F(CommandLine, InvokeWritesTheResultAsOneLineOfJson) {
    const ProcessRun r = run("halvora-invoke", {"platform_status"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(r.out.starts_with(R"({"os":"linux",)")) << r.out;
    // The only newline is the last byte, so the whole result is a single line.
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);
    EXPECT_EQ(r.err, "");
}

// Without index.html the tool fails and writes no table. With it, the table holds a hash for the
// one script and a path and type for the stylesheet.
TEST_F(CommandLine, EmbedToolHashesEveryScriptAndNeedsThePage) {
    const fs::path dist = home_ / "dist", output = home_ / "table.cpp";
    write_file(dist / "assets" / "a.js", "abc");
    write_file(dist / "assets" / "b.css", "p{}");

    ProcessRun missing = run("halvora_embed_assets", {dist.string(), output.string()});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("index.html is missing"), std::string::npos) << missing.err;
    EXPECT_FALSE(fs::exists(output));

    write_file(dist / "index.html", "<!doctype html>");
    ProcessRun made = run("halvora_embed_assets", {dist.string(), output.string()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    const std::string table = read_file(output);
    // SHA-256 of "abc", computed independently of this code base.
    EXPECT_NE(table.find("\"'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='\""), std::string::npos);
    EXPECT_NE(table.find("\"/assets/b.css\""), std::string::npos);
    EXPECT_NE(table.find("\"text/css\""), std::string::npos);
    // Searching again from just past the first "sha256-" must find nothing, so the stylesheet got
    // no hash.
    EXPECT_EQ(table.find("sha256-", table.find("sha256-") + 1), std::string::npos) << "one script, one hash";
}

}  // namespace
