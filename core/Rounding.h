#pragma once

#include <cmath>
#include <cstdint>

namespace platdoc {

// Rounds to the nearest integer, halves to even (banker's rounding), as all generator geometry
// does.
inline std::int64_t RoundHalfEven(double value) {
    const double floor = std::floor(value);
    const double diff = value - floor;
    std::int64_t result = static_cast<std::int64_t>(floor);
    if (diff > 0.5 || (diff == 0.5 && (result % 2) != 0)) {
        ++result;
    }
    return result;
}

}  // namespace platdoc
