/*
 * Checks that RoundHalfEven rounds exact halves to the even neighbour and other values to the
 * nearest integer.
 */
#include <gtest/gtest.h>

#include "Rounding.h"

using platdoc::RoundHalfEven;

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    // The fractions of one half are exact in a double, even at 1e9 + 0.5, so these really are
    // ties.
    const struct {
        double value;
        std::int64_t expected;
    } cases[] = {{0.5, 0},
                 {1.5, 2},
                 {2.5, 2},
                 {-0.5, 0},
                 {-1.5, -2},
                 {-2.5, -2},
                 {2.4, 2},
                 {2.6, 3},
                 {-2.6, -3},
                 {7.0, 7},
                 {1e9 + 0.5, 1000000000}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
    }
}
