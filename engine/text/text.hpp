#pragma once
// Text and numbers that never depend on the machine's locale: '.' is the decimal point, '-' the minus sign,
// there is no digit grouping, white space is the Unicode set and lower-casing touches ASCII letters only.
// So "TILT" means "tilt" and a countdown prints "09" on every machine.
//
// All text is UTF-8. Functions that walk characters accept ill-formed input: an ill-formed sequence counts
// as one character (the longest prefix that could have started a valid one), so nothing here reads past the
// end or splits a valid character, and bytes are never changed behind the caller's back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace eng {

// ---- UTF-8 ----------------------------------------------------------------------------------------------

// One character read from UTF-8 text.
struct Utf8Char {
    char32_t codePoint = 0;  // U+FFFD when the sequence is ill-formed
    std::size_t length = 0;  // bytes taken, at least 1 unless at the end of the text
    bool valid = false;
};

// The character that starts at byte pos (pos < text.size(); at or past the end: length 0).
Utf8Char utf8At(std::string_view text, std::size_t pos);

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view text);

// Number of characters (code points; an ill-formed sequence counts as one).
std::size_t countCodePoints(std::string_view text);

// The first n characters of text, never cutting one in half; all of text when it has n or fewer.
std::string_view firstCodePoints(std::string_view text, std::size_t n);

// ---- White space and case -------------------------------------------------------------------------------

// Unicode white space: U+0009 to U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029,
// U+202F, U+205F, U+3000.
bool isUnicodeWhiteSpace(char32_t c);

// text without the white space at both ends; a view into text.
std::string_view trimView(std::string_view text);
// The same, as its own string (safe to keep when text is a temporary).
std::string trim(std::string_view text);

// 'A' to 'Z' become 'a' to 'z'; every other byte stays as it is.
std::string toLowerAscii(std::string_view text);

// text in double quotes for a log line: quote, backslash and control characters escaped (\n, \t, \xNN),
// ill-formed UTF-8 bytes as \xNN, so a line of the log stays one line. Longer texts are cut after maxChars
// characters, marked with "...".
std::string quoteForLog(std::string_view text, std::size_t maxChars = 200);

// ---- Numbers --------------------------------------------------------------------------------------------

// The custom numeric format "00": rounded to a whole number, half away from zero, at least two digits, a
// leading '-' for negatives; a value that rounds to zero prints "00", never "-00".
// 0.62 -> "01", 0.49 -> "00", -0.5 -> "-01", 99.5 -> "100". NaN prints "NaN", infinities "Infinity" and
// "-Infinity".
std::string format00(double value);

// The default number format for a float: whole values without decimals ("140"), others as the shortest
// digits that read back as the same float ("2.5", "0.1"), always in positional notation (no exponent).
// Negative zero prints "0"; NaN prints "NaN", infinities "Infinity" and "-Infinity".
std::string formatFloat(float value);

// The outcome of parsing a whole number.
struct ParsedInt {
    bool ok = false;
    std::int32_t value = 0;  // 0 when !ok
    std::string error;       // what is wrong, naming the text; empty when ok
    explicit operator bool() const { return ok; }
};

// A 32-bit signed decimal integer: optional white space (tab to carriage return, and space) before and after, an
// optional '+' or '-', then one or more ASCII digits. Anything else, or a value outside
// [-2147483648, 2147483647], is an error.
ParsedInt parseInt32(std::string_view text);

}  // namespace eng
