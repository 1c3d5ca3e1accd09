/*
 * Checks decide, which merges three sources into a Look: an override given as text, the settings
 * read from the desktop portal, and GNOME's gsettings. Each field takes the first source that says
 * something valid for it. A field that no source settles stays unset, leaving it to the toolkit.
 */
#include "shell_core/desktop_look.h"

#include <gtest/gtest.h>

namespace halvora::desktop_look {
namespace {

struct Said {
    std::string_view group, name;
    Value value;
};

// Sets each triple in order, so a later duplicate of a group and name replaces the earlier one.
Settings settings(std::initializer_list<Said> said) {
    Settings result;
    for (const Said& one : said) result.set(one.group, one.name, one.value);
    return result;
}

TEST(DesktopLook, NothingSaidLeavesEveryWishToTheToolkit) {
    // A default Look has every field unset.
    EXPECT_EQ(decide(std::nullopt, {}, {}), Look{});
}

TEST(DesktopLook, TheColourSchemeComesFromTheOverrideThenThePortalThenGnome) {
    using enum Scheme;
    // The portal's appearance color-scheme must be an unsigned number: 1 is dark, 2 light and 0 no
    // preference, which ends the search; 7 or the text "1" is skipped. GNOME's key gives dark or
    // light only for prefer-dark or prefer-light, no preference for default, and nothing for any
    // other text.
    const struct {
        const char* override;
        Settings portal, gsettings;
        std::optional<Scheme> expected;
    } cases[] = {
        {nullptr, settings({{appearance, "color-scheme", 1u}}), {}, dark},
        {nullptr, settings({{appearance, "color-scheme", 2u}}), {}, light},
        // The portal answered "no preference": GNOME's key is not asked behind its back.
        {nullptr, settings({{appearance, "color-scheme", 0u}}), settings({{gnome_interface, "color-scheme", "prefer-dark"}}), no_preference},
        {nullptr, {}, settings({{gnome_interface, "color-scheme", "prefer-dark"}}), dark},
        {nullptr, {}, settings({{gnome_interface, "color-scheme", "default"}}), no_preference},
        // A sandbox's portal passes GNOME's own key on.
        {nullptr, settings({{gnome_interface, "color-scheme", "prefer-light"}}), settings({{gnome_interface, "color-scheme", "prefer-dark"}}), light},
        // Values no desktop writes say nothing, and the next source is asked.
        {nullptr, settings({{appearance, "color-scheme", 7u}}), settings({{gnome_interface, "color-scheme", "prefer-dark"}}), dark},
        {nullptr, settings({{appearance, "color-scheme", "1"}}), {}, std::nullopt},
        {nullptr, {}, settings({{gnome_interface, "color-scheme", "dark"}}), std::nullopt},
        {"light", settings({{appearance, "color-scheme", 1u}}), {}, light},
        {"dark", {}, settings({{gnome_interface, "color-scheme", "prefer-light"}}), dark},
        {"Dark", settings({{appearance, "color-scheme", 2u}}), {}, light},
        {"", {}, {}, std::nullopt},
    };
    // scheme_override accepts only the exact words "light" and "dark", so "Dark" and the empty
    // string fall through to the sources.
    for (const auto& c : cases) {
        EXPECT_EQ(decide(scheme_override(c.override), c.portal, c.gsettings).scheme, c.expected)
            << (c.override ? c.override : "(no override)");
    }
}

TEST(DesktopLook, ContrastAnimationsAndTextScaleEachTakeTheFirstSourceThatSaysThem) {
    // The portal settles contrast and text scale (1.25), while animations come only from GNOME.
    const Look look = decide(std::nullopt, settings({{appearance, "contrast", 1u}, {gnome_interface, "text-scaling-factor", 1.25}}),
                             settings({{gnome_a11y, "high-contrast", false},
                                       {gnome_interface, "text-scaling-factor", 1.5},
                                       {gnome_interface, "enable-animations", false}}));
    EXPECT_EQ(look.high_contrast, true);
    EXPECT_EQ(look.text_scale, 1.25);
    EXPECT_EQ(look.animations, false);

    // A portal contrast of 0 is an answer, so GNOME's high-contrast true is not consulted.
    EXPECT_EQ(decide(std::nullopt, settings({{appearance, "contrast", 0u}}), settings({{gnome_a11y, "high-contrast", true}})).high_contrast, false);
    EXPECT_EQ(decide(std::nullopt, {}, settings({{gnome_a11y, "high-contrast", true}})).high_contrast, true);
}

TEST(DesktopLook, ATextScaleOutsideGnomesBoundsIsNoWish) {
    // Each value is rejected whatever its sign or size, leaving text_scale unset.
    for (double scale : {0.0, -1.0, 0.49, 3.01, 1e308}) {
        EXPECT_EQ(decide(std::nullopt, {}, settings({{gnome_interface, "text-scaling-factor", scale}})).text_scale, std::nullopt) << scale;
    }
    // The portal's 9.0 is out of bounds and so says nothing; GNOME's 3.0 is still accepted and
    // wins.
    EXPECT_EQ(decide(std::nullopt, settings({{gnome_interface, "text-scaling-factor", 9.0}}),
                     settings({{gnome_interface, "text-scaling-factor", 3.0}})).text_scale, 3.0);
}

TEST(DesktopLook, ALaterValueOfAKeyReplacesTheEarlier) {
    Settings portal = settings({{appearance, "color-scheme", 2u}});
    // The second set overwrites the first, so the scheme is dark, not light.
    portal.set(appearance, "color-scheme", 1u);
    EXPECT_EQ(decide(std::nullopt, portal, {}).scheme, Scheme::dark);
}

}  // namespace
}  // namespace halvora::desktop_look
