#pragma once
// The three vault commands as the command table calls them: the vault store's operations
// (vault/vault_store.h) on the real file system. Within one process they rely on never running
// at once (the dispatcher runs them on the main thread, one after another); saves and forgets
// from other processes (a second window) wait for the data folder's lock.
#include <string>
#include <string_view>

#include <simdjson.h>

#include "lib/app_handle.h"
#include "lib/result.h"

namespace halvora::vault {

// The stored snapshot as compact JSON text (members by name), or "null" when there is no vault.
Result<std::string> load_vault(const AppHandle& app);
Status save_vault(const AppHandle& app, simdjson::dom::element snapshot);
// null, or where the vault's key stays in the locked login keyring until it is unlocked, the
// object below, for the page to say so.
inline constexpr std::string_view forgotten_key_awaits_unlock = R"({"keyAwaitsUnlock":true})";
Result<std::string> forget_vault(const AppHandle& app);

}  // namespace halvora::vault
