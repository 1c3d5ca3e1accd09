#pragma once
// What the desktop asks of an app's look (dark or light, high contrast, animations, text size),
// decided from the places desktops publish it: the Settings portal, which also answers inside a
// sandbox, then the GNOME settings, each key on its own. A toolkit reads the raw values and
// applies the decision; nothing here knows one.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace halvora::desktop_look {

enum class Scheme { no_preference, dark, light };

// Where a wish is left empty, the toolkit's own setting stands.
struct Look {
    std::optional<Scheme> scheme;
    std::optional<bool> high_contrast;
    std::optional<bool> animations;
    std::optional<double> text_scale;

    bool operator==(const Look&) const = default;
};

// One setting as a portal or GSettings hands it over.
using Value = std::variant<bool, std::uint32_t, double, std::string>;

struct Key {
    std::string_view group;  // the portal's namespace, which is also the GSettings schema
    std::string_view name;
};

inline constexpr std::string_view appearance = "org.freedesktop.appearance";
inline constexpr std::string_view gnome_interface = "org.gnome.desktop.interface";
inline constexpr std::string_view gnome_a11y = "org.gnome.desktop.a11y.interface";

// Every key the decision reads, for a reader to ask for and to follow.
inline constexpr Key keys[] = {
    {appearance, "color-scheme"},         {appearance, "contrast"},
    {gnome_interface, "color-scheme"},    {gnome_interface, "enable-animations"},
    {gnome_interface, "text-scaling-factor"}, {gnome_a11y, "high-contrast"},
};
inline constexpr std::string_view groups[] = {appearance, gnome_interface, gnome_a11y};

// What one source has said so far, key by key; a later value of a key replaces the earlier.
class Settings {
public:
    void set(std::string_view group, std::string_view name, Value value);
    const Value* find(std::string_view group, std::string_view name) const;

private:
    std::map<std::pair<std::string, std::string>, Value> values_;
};

// The environment's override of the colour scheme ("dark" or "light"); anything else is none.
std::optional<Scheme> scheme_override(const char* value);

// Per wish, the first that says it: the override, the portal, then GSettings. A value of the
// wrong type or out of its range says nothing, so the next source is asked.
Look decide(std::optional<Scheme> override, const Settings& portal, const Settings& gsettings);

// High contrast reaches the page as data-contrast="more" on its root element, which its sheets
// key on: an engine need not report prefers-contrast (WebKitGTK for GTK 4 never does). The
// script sets the attribute, or removes it, in the page's own world; a shell runs it before the
// page's first paint and again whenever the wish changes.
std::string page_contrast_script(bool more);

}  // namespace halvora::desktop_look
