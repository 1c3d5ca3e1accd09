/*
 * Checks that larger and smaller step to the neighbouring zoom level, that a value between levels
 * steps to the nearest level in that direction, and that values past 0.5 or 3.0 stop at those
 * ends.
 */
#include "shell_core/zoom_steps.h"

#include <gtest/gtest.h>

namespace halvora::zoom_steps {
namespace {

TEST(ZoomSteps, StepFromALevelOrFromBetweenLevelsAndStopAtTheEnds) {
    const struct {
        double current, larger, smaller;
    } cases[] = {
        {1.0, 1.1, 0.9},     {1.5, 1.75, 1.25}, {1.2499999, 1.5, 1.1}, {1.3, 1.5, 1.25},
        {0.5, 0.67, 0.5},    {3.0, 3.0, 2.5},   {0.1, 0.5, 0.5},       {9.0, 3.0, 3.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(larger(c.current), c.larger) << c.current;
        EXPECT_DOUBLE_EQ(smaller(c.current), c.smaller) << c.current;
    }
}

}  // namespace
}  // namespace halvora::zoom_steps
