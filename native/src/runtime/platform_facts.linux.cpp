/*
 * Supplies the Linux platform facts and reports which vault encryption mode is actually in force.
 */
#include "runtime/platform_facts.h"

#include "vault/user_seal.h"
#include "vault/vault_store.h"

namespace halvora::runtime {

const PlatformFacts& platform_facts() { return linux_facts; }

std::string_view encryption_mode(const AppHandle& app) {
    auto path = vault::vault_path(app);
    // Without a resolvable vault path, the key-file mode is reported.
    if (!path) return linux_facts.encryption_mode;
    const vault::UserSeal seal(app, vault::system_file_system(), *path);
    // Any protection other than login_keyring reports the key-file mode.
    return seal.protection() == vault::UserSeal::Protection::login_keyring ? linux_keyring_encryption_mode
                                                                           : linux_facts.encryption_mode;
}

}  // namespace halvora::runtime
