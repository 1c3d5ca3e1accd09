/*
 * Selects the Windows policy as the one header_value starts from.
 */
#include "shell_core/content_policy.h"

namespace halvora::content_policy {

const std::string_view configured = windows_policy;

}  // namespace halvora::content_policy
