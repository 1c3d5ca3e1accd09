#include "vault/login_keyring.h"

namespace halvora::vault {

// DPAPI keeps the user's key on Windows: the seal never asks for a keyring there.
LoginKeyring& system_keyring(UnlockPrompt) { return no_keyring(); }

}  // namespace halvora::vault
