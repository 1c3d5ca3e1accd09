#pragma once
// The page zoom the keyboard steps through (Ctrl with +, − and 0), as browsers step it: enough
// room for 200 % and beyond, and back to 100 % in the same steps.
#include <span>

namespace halvora::zoom_steps {

inline constexpr double levels[] = {0.5, 0.67, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
inline constexpr double normal = 1.0;

// The next level above or below `current`, which may lie between levels (a pinch may have put
// it there); the largest and smallest levels stay where they are.
double larger(double current);
double smaller(double current);

}  // namespace halvora::zoom_steps
