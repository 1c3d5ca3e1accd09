#pragma once
// Owning pointers for the GObjects and WebKit boxed types the shell keeps: every reference is
// released exactly once, whichever way a function leaves.
#include <memory>

#include <gio/gio.h>
#include <glib-object.h>
#include <webkit/webkit.h>

namespace halvora::shell {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

// Takes over one reference (take_ref) or adds one of its own (add_ref).
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

template <class T>
GObjectPtr<T> take_ref(T* object) {
    return GObjectPtr<T>(object);
}

template <class T>
GObjectPtr<T> add_ref(T* object) {
    return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

// Boxed and plain GLib types: each is released by its own function.
template <auto release>
struct ReleaseWith {
    template <class T>
    void operator()(T* pointer) const {
        release(pointer);
    }
};

using ScriptMessageReplyPtr =
    std::unique_ptr<WebKitScriptMessageReply, ReleaseWith<webkit_script_message_reply_unref>>;
using UserScriptPtr = std::unique_ptr<WebKitUserScript, ReleaseWith<webkit_user_script_unref>>;
using GBytesPtr = std::unique_ptr<GBytes, ReleaseWith<g_bytes_unref>>;
using GErrorPtr = std::unique_ptr<GError, ReleaseWith<g_error_free>>;
using GUriPtr = std::unique_ptr<GUri, ReleaseWith<g_uri_unref>>;
using GVariantPtr = std::unique_ptr<GVariant, ReleaseWith<g_variant_unref>>;
using GSettingsSchemaPtr = std::unique_ptr<GSettingsSchema, ReleaseWith<g_settings_schema_unref>>;

}  // namespace halvora::shell
