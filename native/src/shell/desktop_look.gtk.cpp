#include "desktop_look.h"

#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "gobject_ptr.h"
#include "page_origin.h"
#include "page_zoom.h"
#include "shell_core/desktop_look.h"

namespace halvora::shell {
namespace {

using namespace desktop_look;

constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* portal_interface = "org.freedesktop.portal.Settings";
// A running portal answers within milliseconds. The page loads meanwhile in GSettings' look; an
// answer later than this would change the look in front of the user, so it is not waited for.
constexpr int portal_deadline_ms = 1000;
constexpr const char* follower_key = "halvora-desktop-look";
// GTK 4's name for its own high-contrast theme, light or dark with the colour scheme.
constexpr const char* high_contrast_theme = "HighContrast";

bool is_followed(std::string_view group, std::string_view name) {
    for (const Key& key : keys)
        if (key.group == group && key.name == name) return true;
    return false;
}

// The portal wraps each value in a variant of its own; GSettings hands it bare.
std::optional<Value> value_of(GVariant* variant) {
    if (g_variant_is_of_type(variant, G_VARIANT_TYPE_VARIANT)) {
        const GVariantPtr inner(g_variant_get_variant(variant));
        return value_of(inner.get());
    }
    if (g_variant_is_of_type(variant, G_VARIANT_TYPE_BOOLEAN)) return Value(g_variant_get_boolean(variant) != FALSE);
    if (g_variant_is_of_type(variant, G_VARIANT_TYPE_UINT32)) return Value(g_variant_get_uint32(variant));
    if (g_variant_is_of_type(variant, G_VARIANT_TYPE_DOUBLE)) return Value(g_variant_get_double(variant));
    if (g_variant_is_of_type(variant, G_VARIANT_TYPE_STRING)) return Value(std::string(g_variant_get_string(variant, nullptr)));
    return std::nullopt;
}

void set_switch(GtkSettings* settings, const char* property, bool on) {
    gboolean now = FALSE;
    g_object_get(settings, property, &now, nullptr);
    if ((now != FALSE) != on) g_object_set(settings, property, on ? TRUE : FALSE, nullptr);
}

class Follower {
public:
    Follower(WebKitWebView* view, std::optional<Scheme> override) : view_(view), override_(override) {}
    Follower(const Follower&) = delete;
    Follower& operator=(const Follower&) = delete;

    ~Follower() {
        if (cancellable_) g_cancellable_cancel(cancellable_.get());
        if (subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
        for (const auto& schema : schemas_) g_signal_handlers_disconnect_by_data(schema.get(), this);
    }

    void read_gsettings() {
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        if (source == nullptr) return;
        for (std::string_view group : {gnome_interface, gnome_a11y}) {
            // GSettings aborts the process for a schema that is not installed: ask first.
            const GSettingsSchemaPtr schema(g_settings_schema_source_lookup(source, std::string(group).c_str(), TRUE));
            if (!schema) continue;
            auto settings = take_ref(g_settings_new_full(schema.get(), nullptr, nullptr));
            for (const Key& key : keys) {
                if (key.group != group || !g_settings_schema_has_key(schema.get(), std::string(key.name).c_str())) continue;
                read_gsettings_key(settings.get(), group, std::string(key.name).c_str());
            }
            g_signal_connect(settings.get(), "changed", G_CALLBACK(on_gsettings_changed), this);
            schemas_.push_back(std::move(settings));
        }
    }

    void ask_portal(GDBusConnection* bus) {
        bus_ = add_ref(bus);
        subscription_ = g_dbus_connection_signal_subscribe(bus, portal_name, portal_interface, "SettingChanged",
                                                           portal_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                           on_setting_changed, this, nullptr);
        GVariantBuilder wanted;
        g_variant_builder_init(&wanted, G_VARIANT_TYPE_STRING_ARRAY);
        for (std::string_view group : groups) g_variant_builder_add(&wanted, "s", std::string(group).c_str());
        cancellable_ = take_ref(g_cancellable_new());
        g_dbus_connection_call(bus, portal_name, portal_path, portal_interface, "ReadAll",
                               g_variant_new("(as)", &wanted), G_VARIANT_TYPE("(a{sa{sv}})"),
                               G_DBUS_CALL_FLAGS_NONE, portal_deadline_ms, cancellable_.get(), on_portal_answer, this);
    }

    void apply() {
        const Look look = decide(override_, portal_, gsettings_);
        GtkSettings* settings = gtk_settings_get_default();
        if (look.scheme) set_switch(settings, "gtk-application-prefer-dark-theme", *look.scheme == Scheme::dark);
        if (look.animations) set_switch(settings, "gtk-enable-animations", *look.animations);
        if (look.high_contrast) use_high_contrast_theme(settings, *look.high_contrast);
        tell_page_contrast(look.high_contrast.value_or(false));
        set_text_scale(view_, look.text_scale.value_or(1.0));
    }

private:
    void read_gsettings_key(GSettings* settings, std::string_view group, const char* name) {
        const GVariantPtr raw(g_settings_get_value(settings, name));
        if (auto value = value_of(raw.get())) gsettings_.set(group, name, std::move(*value));
    }

    void take_portal_value(std::string_view group, std::string_view name, GVariant* raw) {
        if (!is_followed(group, name)) return;
        if (auto value = value_of(raw)) portal_.set(group, name, std::move(*value));
    }

    // The theme the user had is put back when high contrast is no longer asked for.
    void use_high_contrast_theme(GtkSettings* settings, bool on) {
        if (on == own_theme_.has_value()) return;
        if (on) {
            gchar* name = nullptr;
            g_object_get(settings, "gtk-theme-name", &name, nullptr);
            own_theme_ = name != nullptr ? name : "";
            g_free(name);
            g_object_set(settings, "gtk-theme-name", high_contrast_theme, nullptr);
        } else {
            g_object_set(settings, "gtk-theme-name", own_theme_->c_str(), nullptr);
            own_theme_.reset();
        }
    }

    // Every document the page loads from now on starts with the attribute, before its first
    // paint; the one already shown gets it at once. Without high contrast no script is kept at
    // all, so the default look costs the page nothing.
    void tell_page_contrast(bool more) {
        if (page_contrast_ == more) return;
        page_contrast_ = more;
        WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view_);
        if (contrast_script_) webkit_user_content_manager_remove_script(manager, contrast_script_.get());
        contrast_script_.reset();
        const std::string source = page_contrast_script(more);
        if (more) {
            const char* allowed[] = {page_url_pattern, nullptr};
            contrast_script_.reset(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr));
            webkit_user_content_manager_add_script(manager, contrast_script_.get());
        }
        const char* shown = webkit_web_view_get_uri(view_);
        if (shown != nullptr && is_page_origin(shown))
            webkit_web_view_evaluate_javascript(view_, source.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    static void on_gsettings_changed(GSettings* settings, const char* name, gpointer data) {
        auto* self = static_cast<Follower*>(data);
        gchar* schema_id = nullptr;
        g_object_get(settings, "schema-id", &schema_id, nullptr);
        const std::string group(schema_id != nullptr ? schema_id : "");
        g_free(schema_id);
        if (!is_followed(group, name)) return;
        self->read_gsettings_key(settings, group, name);
        self->apply();
    }

    static void on_portal_answer(GObject* bus, GAsyncResult* result, gpointer data) {
        GError* raw_error = nullptr;
        const GVariantPtr answer(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw_error));
        const GErrorPtr error(raw_error);
        // Cancelled only when the follower is gone; no portal, or none in time, is GSettings' look.
        if (!answer) return;
        auto* self = static_cast<Follower*>(data);
        GVariantIter* by_group = nullptr;
        g_variant_get(answer.get(), "(a{sa{sv}})", &by_group);
        const gchar* group = nullptr;
        GVariantIter* by_name = nullptr;
        while (g_variant_iter_loop(by_group, "{sa{sv}}", &group, &by_name)) {
            const gchar* name = nullptr;
            GVariant* value = nullptr;
            while (g_variant_iter_loop(by_name, "{sv}", &name, &value)) self->take_portal_value(group, name, value);
        }
        g_variant_iter_free(by_group);
        self->apply();
    }

    static void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                   GVariant* parameters, gpointer data) {
        if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
        auto* self = static_cast<Follower*>(data);
        const gchar* group = nullptr;
        const gchar* name = nullptr;
        GVariant* raw = nullptr;
        g_variant_get(parameters, "(&s&sv)", &group, &name, &raw);
        const GVariantPtr value(raw);
        self->take_portal_value(group, name, value.get());
        self->apply();
    }

    WebKitWebView* view_;
    std::optional<Scheme> override_;
    Settings portal_;
    Settings gsettings_;
    std::vector<GObjectPtr<GSettings>> schemas_;
    GObjectPtr<GDBusConnection> bus_;
    guint subscription_ = 0;
    GObjectPtr<GCancellable> cancellable_;
    std::optional<std::string> own_theme_;
    std::optional<bool> page_contrast_;
    UserScriptPtr contrast_script_;
};

}  // namespace

void follow_desktop_look(GApplication* app, WebKitWebView* view) {
    auto* follower = new Follower(view, scheme_override(g_getenv("HALVORA_COLOR_SCHEME")));
    g_object_set_data_full(G_OBJECT(view), follower_key, follower,
                           [](gpointer kept) { delete static_cast<Follower*>(kept); });
    follower->read_gsettings();
    follower->apply();
    if (GDBusConnection* bus = g_application_get_dbus_connection(app)) follower->ask_portal(bus);
}

}  // namespace halvora::shell
