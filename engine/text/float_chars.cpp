#include "engine/text/float_chars.hpp"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace eng {

namespace portable {

std::string floatFixedShortest(float value) {
    // fmt writes the shortest digits that read back (plain or with an exponent); they are laid out again here.
    const std::string s = fmt::format("{}", value);
    std::string digits;
    int point = -1;  // digits before the decimal point
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) ++i;
    for (; i < s.size() && s[i] != 'e'; ++i) {
        if (s[i] == '.') {
            point = static_cast<int>(digits.size());
        } else {
            digits += s[i];
        }
    }
    if (point < 0) point = static_cast<int>(digits.size());
    if (i < s.size()) point += std::atoi(s.c_str() + i + 1);
    // Leading zeros ("0.001") carry no digit of the value.
    std::size_t lead = 0;
    while (lead + 1 < digits.size() && digits[lead] == '0') {
        ++lead;
        --point;
    }
    digits.erase(0, lead);
    // Nor do zeros after the last significant digit ("123456790" is the digits 12345679).
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    if (point > static_cast<int>(digits.size())) return doubleFixedWhole(value);  // digits end before the units
    std::string out = negative ? "-" : "";
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        if (point < static_cast<int>(digits.size())) {
            out += '.';
            out.append(digits, static_cast<std::size_t>(point));
        }
    }
    return out;
}

std::optional<double> readGeneralNumber(std::string_view t) {
    std::size_t i = 0, digits = 0;
    if (i < t.size() && t[i] == '-') ++i;
    {
        std::string word;
        for (char c : t.substr(i)) word += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        const bool negative = i > 0;
        if (word == "inf" || word == "infinity")
            return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        if (word == "nan") return std::numeric_limits<double>::quiet_NaN();
    }
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++digits;
    if (i < t.size() && t[i] == '.')
        for (++i; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) ++digits;
    if (digits == 0) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1, expDigits = 0;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        for (; j < t.size() && t[j] >= '0' && t[j] <= '9'; ++j) ++expDigits;
        if (expDigits > 0) i = j;  // "1e" reads as 1 followed by text, as from_chars has it
    }
    if (i != t.size()) return std::nullopt;
    // The grammar is checked; strtod reads the value (the C locale's '.' is the only one a program starts with).
    const std::string text(t);
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE) return std::nullopt;
    return v;
}

}  // namespace portable

std::string doubleFixedWhole(double value) {
    char buf[330];  // a finite double has at most 309 integer digits
    const int n = std::snprintf(buf, sizeof buf, "%.0f", value);
    return std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
}

#if defined(__cpp_lib_to_chars)
std::string floatFixedShortest(float value) {
    char buf[80];  // 39 integer digits, or 45 + 9 fraction digits
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}
std::optional<double> readGeneralNumber(std::string_view t) {
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
    return v;
}
#else
std::string floatFixedShortest(float value) { return portable::floatFixedShortest(value); }
std::optional<double> readGeneralNumber(std::string_view t) { return portable::readGeneralNumber(t); }
#endif

}  // namespace eng
