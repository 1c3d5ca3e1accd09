#include "lib/platform_texts.h"

namespace halvora::platform_texts {

const Texts& configured = windows_texts;

}  // namespace halvora::platform_texts
