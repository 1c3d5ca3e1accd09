#include "shell_core/zoom_steps.h"

#include <iterator>

namespace halvora::zoom_steps {
namespace {

// Levels closer than this count as the same, so that a level read back from the engine as
// 1.2499999 steps on from 1.25.
constexpr double same = 0.001;

}  // namespace

double larger(double current) {
    for (double level : levels)
        if (level > current + same) return level;
    return levels[std::size(levels) - 1];
}

double smaller(double current) {
    for (auto it = std::rbegin(levels); it != std::rend(levels); ++it)
        if (*it < current - same) return *it;
    return levels[0];
}

}  // namespace halvora::zoom_steps
