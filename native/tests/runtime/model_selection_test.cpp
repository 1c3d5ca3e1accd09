// The one model the companion may use, by override first and then by approved rank.
#include "runtime/model_selection.h"

#include <gtest/gtest.h>

#include "runtime_fixtures.h"

namespace halvora::runtime::testing {
namespace {

// One row of the table: an empty override_value unsets the variable, and an empty expected means
// no model may be chosen.
struct SelectionCase {
    const char* label;
    std::optional<std::string> override_value;
    std::vector<OllamaModel> listed;
    std::optional<std::string> expected;
};

// The table shows the override wins only when it names a listed entry exactly as written, with no
// trimming or case folding, with a nonzero size and no cloud tag. An unapproved name still wins
// under those conditions. Otherwise the approved rank decides, whatever order the list arrives in.
// Entries of size 0 are skipped, but a later usable entry with the same name still counts. An
// approved name does not match a listed name that lacks its ":latest" tag.
TEST(SelectModel, FollowsOverrideThenApprovedRank) {
    const std::vector<SelectionCase> cases = {
        {"approved rank beats Ollama's order", std::nullopt,
         {{"gemma3:4b", 5}, {"local-lioro-desktop:latest", 7}}, "local-lioro-desktop:latest"},
        {"deep before gemma3 whatever the order", std::nullopt,
         {{"gemma3:4b", 5}, {"local-lioro-deep:latest", 7}}, "local-lioro-deep:latest"},
        {"a size of 0 is not usable", std::nullopt, {{"gemma3:4b", 0}}, std::nullopt},
        {"a usable duplicate after an empty one", std::nullopt,
         {{"gemma4:12b", 0}, {"gemma4:12b", 9}}, "gemma4:12b"},
        {"override off the approved list wins", "llama3.2:3b",
         {{"local-lioro-desktop:latest", 7}, {"llama3.2:3b", 3}}, "llama3.2:3b"},
        {"override not listed", "mistral:7b", {{"gemma3:4b", 5}}, "gemma3:4b"},
        {"override listed with size 0", "mistral:7b", {{"mistral:7b", 0}, {"gemma3:4b", 5}},
         "gemma3:4b"},
        {"override naming a cloud model", "kimi-k2:1t-cloud",
         {{"kimi-k2:1t-cloud", 5}, {"gemma3:4b", 5}}, "gemma3:4b"},
        {"override with a trailing space", "mistral:7b ", {{"mistral:7b", 5}, {"gemma3:4b", 5}},
         "gemma3:4b"},
        {"override in other letter case", "Mistral:7B", {{"mistral:7b", 5}, {"gemma3:4b", 5}},
         "gemma3:4b"},
        {"override alone, nothing approved", "mistral:7b", {{"mistral:7b", 5}}, "mistral:7b"},
        {"no completion of :latest", std::nullopt, {{"local-lioro-desktop", 5}}, std::nullopt},
        {"an empty list", "gemma3:4b", {}, std::nullopt},
        {"an empty override matches nothing usable", "", {{"gemma3:4b", 5}}, "gemma3:4b"},
    };
    for (const auto& c : cases) {
        // Scoped to one iteration, so each case's override is restored before the next row and
        // cannot leak into it.
        ScopedEnv model_override(model_override_variable, c.override_value);
        EXPECT_EQ(select_model(c.listed), c.expected) << c.label;
    }
}

// The byte \xe9 alone makes the override invalid UTF-8, so it is refused even though a listed
// entry of size 5 matches it byte for byte.
TEST(SelectModel, OverrideThatIsNotUtf8IsIgnored) {
    const std::string latin1_name = "caf\xe9:1b";
    ScopedEnv model_override(model_override_variable, latin1_name);
    EXPECT_EQ(select_model({{latin1_name, 5}, {"gemma3:4b", 5}}), "gemma3:4b");
}

// Selection must read the variable on each call: the same list gives the override's pick while it
// is set and the ranked pick once it is unset.
TEST(SelectModel, ReadsTheOverrideAtEveryCall) {
    const std::vector<OllamaModel> listed = {{"gemma3:4b", 5}, {"phi4:14b", 5}};
    {
        ScopedEnv model_override(model_override_variable, "phi4:14b");
        EXPECT_EQ(select_model(listed), "phi4:14b");
    }
    ScopedEnv cleared(model_override_variable, std::nullopt);
    EXPECT_EQ(select_model(listed), "gemma3:4b");
}

}  // namespace
}  // namespace halvora::runtime::testing
