/*
 * Turns raw settings from the portal and from GSettings into one Look. Each Settings map holds the
 * latest value per group and name; decide asks first_wish, once per wish, to walk the sources in
 * order, skipping keys a source lacks and values its reader rejects, so one source can answer the
 * scheme while another answers the text scale. Readers reject a wrong variant type or an
 * out-of-range number rather than guess.
 */
#include "shell_core/desktop_look.h"

#include <initializer_list>

namespace halvora::desktop_look {
namespace {

// GNOME's own bounds for text scaling; a value outside them is a broken setting, not a wish.
constexpr double smallest_text_scale = 0.5;
constexpr double largest_text_scale = 3.0;

// The portal's appearance numbers: 0 no preference, 1 dark, 2 light (contrast: 0 none, 1 more).
std::optional<Scheme> from_portal_scheme(const Value& value) {
    const auto* number = std::get_if<std::uint32_t>(&value);
    if (number == nullptr) return std::nullopt;
    switch (*number) {
        // No preference is still an answer: a portal that reports 0 stops the GNOME keys from
        // being asked for the scheme.
        case 0: return Scheme::no_preference;
        case 1: return Scheme::dark;
        case 2: return Scheme::light;
        default: return std::nullopt;
    }
}

std::optional<Scheme> from_gnome_scheme(const Value& value) {
    const auto* name = std::get_if<std::string>(&value);
    if (name == nullptr) return std::nullopt;
    if (*name == "default") return Scheme::no_preference;
    if (*name == "prefer-dark") return Scheme::dark;
    if (*name == "prefer-light") return Scheme::light;
    return std::nullopt;
}

std::optional<bool> from_portal_contrast(const Value& value) {
    const auto* number = std::get_if<std::uint32_t>(&value);
    // Only 0 and 1 are known; 2 or higher says nothing, so the GNOME high-contrast switch is asked
    // instead.
    if (number == nullptr || *number > 1) return std::nullopt;
    return *number == 1;
}

std::optional<bool> from_switch(const Value& value) {
    if (const auto* on = std::get_if<bool>(&value)) return *on;
    return std::nullopt;
}

std::optional<double> from_text_scale(const Value& value) {
    const auto* scale = std::get_if<double>(&value);
    // The negated test also rejects NaN, for which both comparisons are false; 0.4 or 3.5 likewise
    // yield nothing, letting the next source answer.
    if (scale == nullptr || !(*scale >= smallest_text_scale && *scale <= largest_text_scale))
        return std::nullopt;
    return *scale;
}

struct Source {
    const Settings& settings;
    Key key;
};

// The first source in `order` whose value of its key reads as a wish.
template <class Read>
auto first_wish(std::initializer_list<Source> order, Read read) -> decltype(read(Value{})) {
    for (const Source& source : order) {
        const Value* value = source.settings.find(source.key.group, source.key.name);
        if (value == nullptr) continue;
        // A present value that reads as nothing falls through to the next source rather than
        // ending the search.
        if (auto wish = read(*value)) return wish;
    }
    return std::nullopt;
}

}  // namespace

void Settings::set(std::string_view group, std::string_view name, Value value) {
    values_.insert_or_assign({std::string(group), std::string(name)}, std::move(value));
}

const Value* Settings::find(std::string_view group, std::string_view name) const {
    // The lookup copies both names into strings to build the map's key.
    const auto found = values_.find(std::pair{std::string(group), std::string(name)});
    return found == values_.end() ? nullptr : &found->second;
}

std::optional<Scheme> scheme_override(const char* value) {
    if (value == nullptr) return std::nullopt;
    const std::string_view name(value);
    if (name == "dark") return Scheme::dark;
    if (name == "light") return Scheme::light;
    return std::nullopt;
}

Look decide(std::optional<Scheme> override, const Settings& portal, const Settings& gsettings) {
    const Key gnome_scheme{gnome_interface, "color-scheme"};
    const Key high_contrast{gnome_a11y, "high-contrast"};
    const Key animations{gnome_interface, "enable-animations"};
    const Key text_scale{gnome_interface, "text-scaling-factor"};

    Look look;
    look.scheme = override;
    // An override skips both scheme lookups; without one, the portal's own appearance key comes
    // before either GNOME color-scheme key.
    if (!look.scheme) look.scheme = first_wish({{portal, {appearance, "color-scheme"}}}, from_portal_scheme);
    if (!look.scheme) look.scheme = first_wish({{portal, gnome_scheme}, {gsettings, gnome_scheme}}, from_gnome_scheme);
    // Contrast is asked independently of the scheme: an override of dark with portal contrast 1
    // gives scheme dark and high_contrast true.
    look.high_contrast = first_wish({{portal, {appearance, "contrast"}}}, from_portal_contrast);
    if (!look.high_contrast)
        look.high_contrast = first_wish({{portal, high_contrast}, {gsettings, high_contrast}}, from_switch);
    look.animations = first_wish({{portal, animations}, {gsettings, animations}}, from_switch);
    look.text_scale = first_wish({{portal, text_scale}, {gsettings, text_scale}}, from_text_scale);
    return look;
}

std::string page_contrast_script(bool more) {
    return more ? R"(document.documentElement.setAttribute("data-contrast", "more");)"
                : R"(document.documentElement.removeAttribute("data-contrast");)";
}

}  // namespace halvora::desktop_look
