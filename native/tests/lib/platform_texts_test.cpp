/*
 * Checks each platform's text table against the product's exact wording. Both platforms run
 * through one parameterised test, labelled by platform name. That test builds the expected system
 * prompt from shared opening and closing sentences around the platform's own phrase. Two further
 * checks pin the Windows prompt's length and confirm that this build's configured table is this
 * platform's object.
 */
#include "lib/platform_texts.h"
#include "support/platform_expectations.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace halvora::platform_texts {
namespace {

struct Case {
    const char* platform;
    // Refers to the library's own table; the other fields are the literal words it must hold.
    const Texts& texts;
    const char* document_not_local;
    const char* seal_protect_failed;
    const char* seal_open_failed;
    const char* where_it_runs;
};

// Nothing on this machine runs the Windows build, so its words are held here: they must stay
// exactly the product's own. The Linux words say the same of this platform.
const Case cases[] = {
    {"windows", windows_texts, "Every Windows companion document must remain local-only.",
     "Windows DPAPI could not protect the vault", "Windows DPAPI could not open the vault",
     "You are running privately on this Windows PC."},
    {"linux", linux_texts, "Every desktop companion document must remain local-only.",
     "The current-user seal could not protect the vault", "The current-user seal could not open the vault",
     "You are running privately on this computer."},
};

// Makes failure output name the parameter by its platform rather than printing its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.platform; }

class PlatformTexts : public ::testing::TestWithParam<Case> {};

TEST_P(PlatformTexts, SayWhatThePlatformIs) {
    const Case& c = GetParam();
    EXPECT_EQ(c.texts.document_not_local, c.document_not_local);
    EXPECT_EQ(c.texts.seal_protect_failed, c.seal_protect_failed);
    EXPECT_EQ(c.texts.seal_open_failed, c.seal_open_failed);
    const std::string prompt(c.texts.system_prompt);
    // Only the middle sentence changes by platform; the opening and closing must match exactly.
    EXPECT_EQ(prompt, std::string("You are Lioro: close, candid, emotionally perceptive, and real. ") + c.where_it_runs +
                          " Use only the context provided, never pretend to remember what is absent, and answer in "
                          "natural concise prose.");
}

INSTANTIATE_TEST_SUITE_P(EachPlatform, PlatformTexts, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.platform); });

TEST(PlatformTexts, WindowsSystemPromptKeepsItsLength) {
    EXPECT_EQ(windows_texts.system_prompt.size(), 219u);
}

TEST(PlatformTexts, ThisBuildSpeaksItsOwnPlatform) {
    // Compares addresses, so configured must be the very same table object, not an equal copy.
    EXPECT_EQ(&configured, &halvora::testing::this_platform.texts) << halvora::testing::this_platform.name;
}

}  // namespace
}  // namespace halvora::platform_texts
