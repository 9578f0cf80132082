#include "game/frontend/menu_text.hpp"

#include <utility>

namespace frontend {

namespace {

// The code point encoded at the start of s and its length in bytes; length 0 when the bytes there are
// not well-formed UTF-8 (overlong forms and surrogates included).
std::pair<char32_t, std::size_t> decode(std::string_view s) {
    if (s.empty()) return {0, 0};
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t n = 0;
    char32_t cp = 0, least = 0;
    if ((b0 & 0xE0) == 0xC0) {
        n = 2, cp = b0 & 0x1Fu, least = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, cp = b0 & 0x0Fu, least = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, cp = b0 & 0x07u, least = 0x10000;
    } else {
        return {0, 0};
    }
    if (s.size() < n) return {0, 0};
    for (std::size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return {0, 0};
        cp = (cp << 6) | (b & 0x3Fu);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0, 0};
    return {cp, n};
}

// The characters with the Unicode White_Space property.
bool isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

void lowerAscii(std::string& s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
}

}  // namespace

std::string commandWord(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end) {
        const auto [cp, len] = decode(text.substr(begin, end - begin));
        if (len == 0 || !isWhiteSpace(cp)) break;
        begin += len;
    }
    while (end > begin) {
        // The last character starts at the last byte that is not a continuation byte (at most 3 back).
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        const auto [cp, len] = decode(text.substr(start, end - start));
        if (len != end - start || !isWhiteSpace(cp)) break;
        end = start;
    }
    std::string word(text.substr(begin, end - begin));
    lowerAscii(word);
    return word;
}

bool isWebLink(std::string_view url) {
    for (char ch : url) {
        const auto b = static_cast<unsigned char>(ch);
        if (b <= 0x20 || b == 0x7F) return false;
    }
    const std::size_t sep = url.find("://");
    if (sep == std::string_view::npos) return false;
    std::string scheme(url.substr(0, sep));
    lowerAscii(scheme);
    if (scheme != "http" && scheme != "https") return false;
    const std::string_view rest = url.substr(sep + 3);
    return !rest.empty() && rest.find_first_of("/?#") != 0;  // a host must follow
}

}  // namespace frontend
