#pragma once
// The loading screens' "00" number format, kept to this one function so that a shared text module can
// take its place without touching the screens.
#include <string>

namespace frontend {

// A whole number, rounded half away from zero, with at least two digits, whatever the machine's locale:
// 0.62 -> "01", 5 -> "05", 100 -> "100", -0.5 -> "-01"; anything that rounds to zero prints "00",
// never "-00".
std::string format00(double value);

}  // namespace frontend
