#pragma once
// Floating-point numbers to and from text, the same on every standard library. Where the library's
// <charconv> handles floating point (libstdc++) it is used; the older libc++ of the WebAssembly toolchain
// has only the integer forms, and there the portable forms below give the same characters and values.
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// value in positional notation with the fewest digits that read back as the same float, as
// std::to_chars(..., std::chars_format::fixed) writes it: a value whose shortest digits end before its
// units place is written exactly ("123456792", not "123456790"). value is finite.
std::string floatFixedShortest(float value);
// value rounded to a whole number, exactly, as "%.0f" writes it. value is finite.
std::string doubleFixedWhole(double value);
// The whole text as a number in std::chars_format::general's grammar (an optional '-', digits with an
// optional '.', an optional exponent, or "inf", "infinity", "nan" in any case; no '+', no white space, no
// hex), or nothing.
std::optional<double> readGeneralNumber(std::string_view text);

// The portable forms, always built, so a desktop test can compare them with the standard library's.
namespace portable {
std::string floatFixedShortest(float value);
std::optional<double> readGeneralNumber(std::string_view text);
}  // namespace portable

}  // namespace eng
