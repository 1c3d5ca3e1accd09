#include "lib/platform_texts.h"

namespace halvora::platform_texts {

const Texts& configured = linux_texts;

}  // namespace halvora::platform_texts
