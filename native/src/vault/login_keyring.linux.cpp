// The login keyring through libsecret (GLib, no GTK). libsecret's sync calls run a private main
// context on the calling thread, so they work the same on the GTK main thread (inside a vault
// command, which blocks the page while it runs) and in halvora-invoke, which has no main loop.
// The one call without a deadline is the unlock prompt's, and the user answers that one; it is
// made for the window only. The daemon shows the prompt on the session's display, whatever the
// caller's DISPLAY says, so a caller elsewhere would wait for it forever.
//
// What was measured with gnome-keyring 42.1 and libsecret 0.20.5 (design.md, "Login keyring"):
// - the convenience calls (secret_password_*) cannot tell a missing key from a locked keyring:
//   the Service calls below are used instead, and the search never asks to unlock;
// - a search that matches on the schema name finds nothing on a daemon started without its
//   password: it matches on the key id alone (SECRET_SCHEMA_DONT_MATCH_NAME), while the item is
//   stored with the schema name (the schema without the flag);
// - a call cancelled while its unlock prompt is open never returns: only the calls that cannot
//   prompt carry the deadline's cancellable;
// - without a session bus address GLib may try dbus-launch on DISPLAY: the address is checked
//   first;
// - a daemon killed under a long-lived client leaves every later call failing until
//   secret_service_disconnect(): each conversation starts from a fresh connection;
// - a stopped daemon answers nothing for 2 x 25 s: the deadline cancels first.
#include "vault/login_keyring.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>

#include <libsecret/secret.h>

namespace halvora::vault {
namespace {

template <class T>
struct Unref {
    void operator()(T* object) const {
        if (object) g_object_unref(object);
    }
};
template <class T>
using Owned = std::unique_ptr<T, Unref<T>>;

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using OwnedError = std::unique_ptr<GError, ErrorFree>;

struct ListFree {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using OwnedList = std::unique_ptr<GList, ListFree>;

struct TableFree {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using OwnedTable = std::unique_ptr<GHashTable, TableFree>;

struct TextFree {
    void operator()(gchar* text) const { g_free(text); }
};
using OwnedText = std::unique_ptr<gchar, TextFree>;

struct ValueFree {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using OwnedValue = std::unique_ptr<SecretValue, ValueFree>;

SecretSchema key_schema(SecretSchemaFlags flags) {
    SecretSchema schema{};
    schema.name = keyring_schema_name.data();
    schema.flags = flags;
    schema.attributes[0] = {keyring_key_id_attribute.data(), SECRET_SCHEMA_ATTRIBUTE_STRING};
    return schema;
}

// Matches on the key id alone (see above).
const SecretSchema* search_schema() {
    static const SecretSchema schema = key_schema(SECRET_SCHEMA_DONT_MATCH_NAME);
    return &schema;
}

// Stores the schema's name (xdg:schema) beside the key id, so `secret-tool` finds the items.
const SecretSchema* item_schema() {
    static const SecretSchema schema = key_schema(SECRET_SCHEMA_NONE);
    return &schema;
}

// A cancellable that a watchdog thread cancels once keyring_deadline has passed.
class Deadline {
public:
    Deadline() : cancellable_(g_cancellable_new()) {
        watchdog_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (!cv_.wait_for(lock, keyring_deadline, [this] { return finished_; })) {
                fired_ = true;
                g_cancellable_cancel(cancellable_.get());
            }
        });
    }
    ~Deadline() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        cv_.notify_all();
        watchdog_.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* cancellable() const { return cancellable_.get(); }
    bool fired() {
        std::lock_guard lock(mutex_);
        return fired_;
    }

private:
    Owned<GCancellable> cancellable_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool finished_ = false;
    bool fired_ = false;
    std::thread watchdog_;
};

// A session bus is named by its address, or by the user's runtime folder's socket, which GLib
// also uses. Without either, GLib would try dbus-launch on the X display: never.
bool session_bus_named() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS")) return address[0] != '\0';
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/') return false;
    struct stat info;
    return ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

KeyringAnswer failure_of(Deadline& deadline, const GError* error) {
    if (deadline.fired()) return KeyringAnswer::timed_out;
    if (error && error->domain == G_DBUS_ERROR &&
        (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER))
        return KeyringAnswer::no_keyring;
    return KeyringAnswer::failed;
}

// One conversation with the service, on a fresh connection.
class Conversation {
public:
    explicit Conversation(UnlockPrompt prompt) : prompt_(prompt) {}

    KeyringAnswer open() {
        if (!session_bus_named()) return KeyringAnswer::no_keyring;
        // The shared proxy may still speak to a daemon that has died since.
        secret_service_disconnect();
        Deadline deadline;
        GError* raw = nullptr;
        service_.reset(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, deadline.cancellable(), &raw));
        OwnedError error(raw);
        if (service_) return KeyringAnswer::ok;
        if (deadline.fired()) return KeyringAnswer::timed_out;
        // No bus to connect to, or no service on it: the key file's case.
        return KeyringAnswer::no_keyring;
    }

    KeyringAnswer default_collection(Owned<SecretCollection>& collection) {
        Deadline deadline;
        GError* raw = nullptr;
        collection.reset(secret_collection_for_alias_sync(service_.get(), SECRET_COLLECTION_DEFAULT,
                                                          SECRET_COLLECTION_NONE, deadline.cancellable(), &raw));
        OwnedError error(raw);
        if (collection) return KeyringAnswer::ok;
        if (!error) return KeyringAnswer::no_keyring;  // no default alias
        return failure_of(deadline, error.get());
    }

    // Shows the system's prompt: no deadline (a cancelled prompt never returns).
    KeyringAnswer unlock(gpointer object) {
        if (prompt_ != UnlockPrompt::shown) return KeyringAnswer::locked;
        GList objects{object, nullptr, nullptr};
        GList* unlocked = nullptr;
        GError* raw = nullptr;
        secret_service_unlock_sync(service_.get(), &objects, nullptr, &unlocked, &raw);
        OwnedError error(raw);
        OwnedList unlocked_objects(unlocked);
        return unlocked_objects ? KeyringAnswer::ok : KeyringAnswer::locked;
    }

    // Items with this key id, secrets loaded where unlocked; never unlocks.
    KeyringAnswer search(const KeyId& id, OwnedList& items) {
        const std::string id_text = key_id_text(id);
        OwnedTable attributes(secret_attributes_build(search_schema(), keyring_key_id_attribute.data(),
                                                      id_text.c_str(), nullptr));
        Deadline deadline;
        GError* raw = nullptr;
        items.reset(secret_service_search_sync(service_.get(), search_schema(), attributes.get(),
                                               static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL |
                                                                              SECRET_SEARCH_LOAD_SECRETS),
                                               deadline.cancellable(), &raw));
        OwnedError error(raw);
        if (error) return failure_of(deadline, error.get());
        return KeyringAnswer::ok;
    }

    KeyringAnswer load_secret(SecretItem* item) {
        Deadline deadline;
        GError* raw = nullptr;
        bool loaded = secret_item_load_secret_sync(item, deadline.cancellable(), &raw);
        OwnedError error(raw);
        return loaded ? KeyringAnswer::ok : failure_of(deadline, error.get());
    }

    // Deletes the unlocked items of this app's schema found with this key id; never unlocks. The
    // search matches on the key id alone (see above), so each item's schema is checked: another
    // app's item that happens to carry the attribute stays.
    KeyringAnswer remove(const KeyId& id) {
        OwnedList items;
        if (auto searched = search(id, items); searched != KeyringAnswer::ok) return searched;
        bool locked = false;
        for (GList* at = items.get(); at; at = at->next) {
            auto* item = static_cast<SecretItem*>(at->data);
            if (secret_item_get_locked(item)) {
                locked = true;
                continue;
            }
            OwnedText schema(secret_item_get_schema_name(item));
            if (!schema || keyring_schema_name != schema.get()) continue;
            Deadline deadline;
            GError* raw = nullptr;
            const bool deleted = secret_item_delete_sync(item, deadline.cancellable(), &raw);
            OwnedError error(raw);
            if (!deleted) return failure_of(deadline, error.get());
        }
        return locked ? KeyringAnswer::locked : KeyringAnswer::ok;
    }

    KeyringAnswer create(SecretCollection* collection, const KeyId& id, const VaultKey& key) {
        const std::string id_text = key_id_text(id);
        OwnedTable attributes(secret_attributes_build(item_schema(), keyring_key_id_attribute.data(),
                                                      id_text.c_str(), nullptr));
        OwnedValue value(secret_value_new(reinterpret_cast<const gchar*>(key.bytes.data()),
                                          static_cast<gssize>(key.bytes.size()), "application/octet-stream"));
        Deadline deadline;
        GError* raw = nullptr;
        Owned<SecretItem> item(secret_item_create_sync(collection, item_schema(), attributes.get(),
                                                       keyring_item_label.data(), value.get(),
                                                       SECRET_ITEM_CREATE_REPLACE, deadline.cancellable(), &raw));
        OwnedError error(raw);
        if (item) return KeyringAnswer::ok;
        return failure_of(deadline, error.get());
    }

private:
    UnlockPrompt prompt_;
    Owned<SecretService> service_;
};

KeyringAnswer key_of(SecretItem* item, VaultKey& key) {
    OwnedValue value(secret_item_get_secret(item));
    if (!value) return KeyringAnswer::locked;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    if (length != key.bytes.size()) return KeyringAnswer::wrong_length;
    std::memcpy(key.bytes.data(), bytes, length);
    return KeyringAnswer::ok;
}

class SecretServiceKeyring final : public LoginKeyring {
public:
    explicit SecretServiceKeyring(UnlockPrompt prompt) : prompt_(prompt) {}

    KeyringAnswer default_collection(bool& locked) override {
        locked = false;
        Conversation talk(prompt_);
        if (auto opened = talk.open(); opened != KeyringAnswer::ok) return opened;
        Owned<SecretCollection> collection;
        if (auto found = talk.default_collection(collection); found != KeyringAnswer::ok) return found;
        locked = secret_collection_get_locked(collection.get());
        return KeyringAnswer::ok;
    }

    KeyringAnswer unlock_default_collection() override {
        Conversation talk(prompt_);
        if (auto opened = talk.open(); opened != KeyringAnswer::ok) return opened;
        Owned<SecretCollection> collection;
        if (auto found = talk.default_collection(collection); found != KeyringAnswer::ok) return found;
        if (!secret_collection_get_locked(collection.get())) return KeyringAnswer::ok;
        return talk.unlock(collection.get());
    }

    KeyringAnswer lookup(const KeyId& id, VaultKey& key, bool may_prompt) override {
        Conversation talk(prompt_);
        if (auto opened = talk.open(); opened != KeyringAnswer::ok) return opened;
        OwnedList items;
        if (auto searched = talk.search(id, items); searched != KeyringAnswer::ok) return searched;
        // An unlocked copy first; a locked one is unlocked through the prompt.
        SecretItem* locked_item = nullptr;
        for (GList* at = items.get(); at; at = at->next) {
            auto* item = static_cast<SecretItem*>(at->data);
            if (secret_item_get_locked(item)) {
                locked_item = item;
                continue;
            }
            if (auto got = key_of(item, key); got != KeyringAnswer::locked) return got;
        }
        if (locked_item) {
            if (!may_prompt) return KeyringAnswer::locked;
            if (auto unlocked = talk.unlock(locked_item); unlocked != KeyringAnswer::ok) return unlocked;
            if (auto loaded = talk.load_secret(locked_item); loaded != KeyringAnswer::ok) return loaded;
            return key_of(locked_item, key);
        }
        // Nothing found: a locked default collection may still hold it.
        Owned<SecretCollection> collection;
        auto found = talk.default_collection(collection);
        if (found == KeyringAnswer::no_keyring) return KeyringAnswer::missing;
        if (found != KeyringAnswer::ok) return found;
        if (!secret_collection_get_locked(collection.get())) return KeyringAnswer::missing;
        if (!may_prompt) return KeyringAnswer::locked;
        if (auto unlocked = talk.unlock(collection.get()); unlocked != KeyringAnswer::ok) return unlocked;
        if (auto searched = talk.search(id, items); searched != KeyringAnswer::ok) return searched;
        for (GList* at = items.get(); at; at = at->next) {
            auto* item = static_cast<SecretItem*>(at->data);
            if (auto got = key_of(item, key); got != KeyringAnswer::locked) return got;
        }
        return KeyringAnswer::missing;
    }

    KeyringAnswer store(const KeyId& id, const VaultKey& key) override {
        Conversation talk(prompt_);
        if (auto opened = talk.open(); opened != KeyringAnswer::ok) return opened;
        Owned<SecretCollection> collection;
        if (auto found = talk.default_collection(collection); found != KeyringAnswer::ok) return found;
        // Creating in a locked collection fails at once, without a prompt.
        if (secret_collection_get_locked(collection.get())) return KeyringAnswer::locked;
        return talk.create(collection.get(), id, key);
    }

    KeyringAnswer remove(const KeyId& id) override {
        Conversation talk(prompt_);
        if (auto opened = talk.open(); opened != KeyringAnswer::ok) return opened;
        Owned<SecretCollection> collection;
        if (auto found = talk.default_collection(collection); found != KeyringAnswer::ok) return found;
        // A locked keyring hides its items from the search: finding none there proves nothing.
        if (secret_collection_get_locked(collection.get())) return KeyringAnswer::locked;
        return talk.remove(id);
    }

private:
    UnlockPrompt prompt_;
};

}  // namespace

LoginKeyring& system_keyring(UnlockPrompt prompt) {
    static SecretServiceKeyring shown(UnlockPrompt::shown), never(UnlockPrompt::never);
    return prompt == UnlockPrompt::shown ? shown : never;
}

}  // namespace halvora::vault
