#include "engine/text/text.hpp"

#include "engine/text/float_chars.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace eng {

// ---- UTF-8 ----------------------------------------------------------------------------------------------

namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0u) == 0x80u; }

}  // namespace

Utf8Char utf8At(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return {};
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80u) return {lead, 1, true};

    // Length and the allowed range of the second byte, which is what rules out overlong forms,
    // surrogates and values above U+10FFFF (the table of well-formed sequences in the Unicode standard).
    std::size_t need = 0;
    unsigned char lo = 0x80u, hi = 0xBFu;
    char32_t cp = 0;
    if (lead >= 0xC2u && lead <= 0xDFu) {
        need = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0u && lead <= 0xEFu) {
        need = 3;
        cp = lead & 0x0Fu;
        if (lead == 0xE0u) lo = 0xA0u;
        if (lead == 0xEDu) hi = 0x9Fu;
    } else if (lead >= 0xF0u && lead <= 0xF4u) {
        need = 4;
        cp = lead & 0x07u;
        if (lead == 0xF0u) lo = 0x90u;
        if (lead == 0xF4u) hi = 0x8Fu;
    } else {
        return {U'\uFFFD', 1, false};
    }

    std::size_t len = 1;
    for (; len < need; ++len) {
        if (pos + len >= text.size()) break;
        const unsigned char b = byte(pos + len);
        if (len == 1 ? (b < lo || b > hi) : !isContinuation(b)) break;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if (len < need) return {U'\uFFFD', len, false};
    return {cp, len, true};
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Char c = utf8At(text, i);
        if (!c.valid) return false;
        i += c.length;
    }
    return true;
}

std::size_t countCodePoints(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); i += utf8At(text, i).length) ++n;
    return n;
}

std::string_view firstCodePoints(std::string_view text, std::size_t n) {
    std::size_t i = 0;
    for (; n > 0 && i < text.size(); --n) i += utf8At(text, i).length;
    return text.substr(0, i);
}

// ---- White space and case -------------------------------------------------------------------------------

bool isUnicodeWhiteSpace(char32_t c) {
    if (c <= 0x7F) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    switch (c) {
        case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

std::string_view trimView(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const Utf8Char c = utf8At(text, begin);
        if (!c.valid || !isUnicodeWhiteSpace(c.codePoint)) break;
        begin += c.length;
    }
    // Walk forward so that a multi-byte character is never judged from its tail bytes.
    std::size_t end = begin;
    for (std::size_t i = begin; i < text.size();) {
        const Utf8Char c = utf8At(text, i);
        i += c.length;
        if (!c.valid || !isUnicodeWhiteSpace(c.codePoint)) end = i;
    }
    return text.substr(begin, end - begin);
}

std::string trim(std::string_view text) { return std::string(trimView(text)); }

std::string toLowerAscii(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return out;
}

std::string quoteForLog(std::string_view text, std::size_t maxChars) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    std::size_t chars = 0;
    std::size_t i = 0;
    for (; i < text.size() && chars < maxChars; ++chars) {
        const Utf8Char c = utf8At(text, i);
        const auto hexByte = [&](unsigned char b) {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        };
        if (!c.valid) {
            for (std::size_t k = 0; k < c.length; ++k) hexByte(static_cast<unsigned char>(text[i + k]));
        } else if (c.codePoint == '"' || c.codePoint == '\\') {
            out += '\\';
            out += static_cast<char>(c.codePoint);
        } else if (c.codePoint == '\n') {
            out += "\\n";
        } else if (c.codePoint == '\t') {
            out += "\\t";
        } else if (c.codePoint == '\r') {
            out += "\\r";
        } else if (c.codePoint < 0x20 || c.codePoint == 0x7F) {
            hexByte(static_cast<unsigned char>(c.codePoint));
        } else if (c.codePoint >= 0x80 && c.codePoint <= 0x9F) {
            // C1 controls (U+0085 included) end lines in some viewers.
            hexByte(static_cast<unsigned char>(text[i]));
            hexByte(static_cast<unsigned char>(text[i + 1]));
        } else if (c.codePoint == 0x2028 || c.codePoint == 0x2029) {
            out += c.codePoint == 0x2028 ? "\\u2028" : "\\u2029";
        } else {
            out.append(text.substr(i, c.length));
        }
        i += c.length;
    }
    out += '"';
    if (i < text.size()) out += "...";
    return out;
}

// ---- Numbers --------------------------------------------------------------------------------------------

namespace {

// Names for the values that have no digits, the same in both formats.
bool formatNonFinite(double value, std::string& out) {
    if (std::isnan(value)) {
        out = "NaN";
        return true;
    }
    if (std::isinf(value)) {
        out = value > 0 ? "Infinity" : "-Infinity";
        return true;
    }
    return false;
}

}  // namespace

std::string format00(double value) {
    std::string out;
    if (formatNonFinite(value, out)) return out;
    const double rounded = std::round(value);  // half away from zero, exact for every double
    if (rounded == 0.0) return "00";           // also -0.4 and -0.0: never "-00"
    const std::string digits = doubleFixedWhole(std::fabs(rounded));
    if (rounded < 0) out += '-';
    if (digits.size() < 2) out += '0';
    out += digits;
    return out;
}

std::string formatFloat(float value) {
    std::string out;
    if (formatNonFinite(value, out)) return out;
    if (value == 0.0f) return "0";
    // Positional notation with the fewest digits that still read back as this float: whole values come
    // out without a decimal point, fractions without an exponent. A float needs at most 39 integer digits
    // or 45 + 9 fraction digits.
    return floatFixedShortest(value);
}

ParsedInt parseInt32(std::string_view text) {
    // Numbers take the integer parse's white space: tab to carriage return and the space (a no-break space
    // is not white space to a number), unlike command words, which trim all of Unicode's.
    std::string_view core = text;
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!core.empty() && blank(core.front())) core.remove_prefix(1);
    while (!core.empty() && blank(core.back())) core.remove_suffix(1);
    const auto fail = [&](std::string_view why) {
        ParsedInt r;
        r.error = quoteForLog(text, 60);
        r.error += ' ';
        r.error += why;
        return r;
    };
    if (core.empty()) return fail("holds no number");

    std::size_t i = 0;
    bool negative = false;
    if (core[0] == '+' || core[0] == '-') {
        negative = core[0] == '-';
        i = 1;
    }
    if (i == core.size()) return fail("has a sign but no digits");

    // 64-bit accumulation, stopped once past 2^31, so no digit count can overflow it.
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::int64_t magnitude = 0;
    bool tooBig = false;
    for (; i < core.size(); ++i) {
        const char ch = core[i];
        if (ch < '0' || ch > '9') return fail("is not a whole number (only an optional sign and the digits 0-9)");
        if (!tooBig) {
            magnitude = magnitude * 10 + (ch - '0');
            if (magnitude > -kMin) tooBig = true;
        }
    }
    const std::int64_t v = negative ? -magnitude : magnitude;
    if (tooBig || v < kMin || v > kMax) return fail("is outside the 32-bit range -2147483648 to 2147483647");

    ParsedInt r;
    r.ok = true;
    r.value = static_cast<std::int32_t>(v);
    return r;
}

}  // namespace eng
