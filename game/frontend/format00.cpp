#include "game/frontend/format00.hpp"

#include <fmt/format.h>

#include <cmath>

namespace frontend {

std::string format00(double value) {
    const double rounded = std::round(value);  // std::round rounds halves away from zero
    if (!std::isfinite(rounded)) return fmt::format("{}", rounded);
    if (rounded == 0) return "00";
    // Formatted as a double so that no magnitude can overflow an integer type.
    std::string digits = fmt::format("{:.0f}", std::fabs(rounded));
    if (digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
    return rounded < 0 ? "-" + digits : digits;
}

}  // namespace frontend
