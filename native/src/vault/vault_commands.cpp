#include "vault/vault_commands.h"

// Stand-ins until the vault store lands: every command answers with a sentence, never a crash.
namespace halvora::vault {

Result<std::string> load_vault(const AppHandle&) { return fail("Lioro's private vault is not built yet."); }
Status save_vault(const AppHandle&, simdjson::dom::element) { return fail("Lioro's private vault is not built yet."); }
Status forget_vault(const AppHandle&) { return fail("Lioro's private vault is not built yet."); }

}  // namespace halvora::vault
