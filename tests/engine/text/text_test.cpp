/*
 * Pins the exact strings and values that the text helpers give: number printing, strict integer
 * reading, white space and case, UTF-8 decoding and log quoting. Many tests walk a table of inputs
 * and expected results; others sweep random float bit patterns, the whole code point range or the
 * prefix lengths of one string. The quoting helper also words the failure messages of several
 * tests, and the refusal test for integers expects its output inside the parser's own error. The
 * locale test changes state of the whole process, so it puts the "C" locale back before it checks
 * its results.
 */
#include "engine/text/text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

// ---- format00 -------------------------------------------------------------------------------------------

struct Format00Case {
    // A double, since some rows exist only at that precision: as floats, 0.49999999999999994 would
    // become 0.5 and 4503599627370497 would become 4503599627370496.
    double value;
    const char* expected;
};

// Rounding half to even would fail here: it turns 0.5 into 0 and 2.5 into 2, where "01" and "03"
// are expected. The minus sign does not count towards the two digits, so -0.5 gives "-01".
TEST(Format00, RoundsHalfAwayFromZeroWithAtLeastTwoDigits) {
    const double inf = std::numeric_limits<double>::infinity();
    const Format00Case cases[] = {
        {0.0, "00"},      {0.62, "01"},     {0.05, "00"},    {5.0, "05"},       {0.49, "00"},
        {0.5, "01"},      {1.5, "02"},      {2.5, "03"},     {9.4999, "09"},    {9.5, "10"},
        {62.0, "62"},     {99.49, "99"},    {99.5, "100"},   {100.0, "100"},    {140.0, "140"},
        {-0.5, "-01"},    {-1.5, "-02"},    {-12.5, "-13"},  {-140.0, "-140"},  {1e20, "100000000000000000000"},
        // The largest double below one half must not round up (floor(x + 0.5) would).
        {0.49999999999999994, "00"},
        // Whole values beyond 2^52 are printed exactly.
        {4503599627370497.0, "4503599627370497"},
        {std::nan(""), "NaN"},
        {inf, "Infinity"},
        {-inf, "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(eng::format00(c.value), c.expected) << "value " << c.value;
}

// The sign must follow the rounded result and not the input: -0.49 is negative but rounds to zero
// and gives "00", while -0.5 rounds to -1 and keeps its minus. The row -0.0 covers a zero that
// carries a sign bit.
TEST(Format00, AValueThatRoundsToZeroNeverPrintsMinus) {
    for (double v : {-0.0, -0.1, -0.49, -0.49999999999999994, -1e-300}) {
        EXPECT_EQ(eng::format00(v), "00") << "value " << v;
    }
}

TEST(Format00, CountdownFromAFloatShowsEveryWholeSecondDownToZero) {
    // The countdown keeps float seconds; the display must step 10, 09, ..., 01, 00.
    float t = 10.0f;
    // Takes a text only when it differs from the last one, so a skipped second, or a display that
    // flickers back, leaves a wrong entry in the list.
    std::vector<std::string> shown;
    // The last text is formed after 629 subtractions, at about -0.48 seconds, which still rounds
    // to zero; the run past zero must not bring up another text.
    for (int frame = 0; frame < 10 * 60 + 30; ++frame) {
        const std::string text = eng::format00(t);
        if (shown.empty() || shown.back() != text) shown.push_back(text);
        // One sixtieth has no exact float form, so t drifts and need not land on whole seconds.
        // Rounding hides that: "10" stays until t drops below 9.5.
        t -= 1.0f / 60.0f;
    }
    const std::vector<std::string> expected = {"10", "09", "08", "07", "06", "05", "04",
                                               "03", "02", "01", "00"};
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 11), expected);
}

// ---- formatFloat ----------------------------------------------------------------------------------------

TEST(FormatFloat, WholeValuesWithoutDecimalsOthersShortestPositional) {
    const float inf = std::numeric_limits<float>::infinity();
    // The digits are the fewest that identify the float, not those of its value as a double: 0.1f
    // gives "0.1", though it widens to about 0.10000000149. One third needs eight digits. Negative
    // zero loses its sign.
    const std::pair<float, const char*> cases[] = {
        {140.0f, "140"},
        {2.5f, "2.5"},
        {0.1f, "0.1"},
        {-0.1f, "-0.1"},
        {0.3f, "0.3"},
        {1.0f / 3.0f, "0.33333334"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {-7.0f, "-7"},
        {16777216.0f, "16777216"},
        {1e-5f, "0.00001"},
        // As long as the shortest digits padded with zeros, so the exact value is the one printed.
        {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440"},
        {1e30f, "1000000015047466219876688855040"},
        {std::numeric_limits<float>::denorm_min(), "0.000000000000000000000000000000000000000000001"},
        {std::nanf(""), "NaN"},
        {inf, "Infinity"},
        {-inf, "-Infinity"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(eng::formatFloat(value), expected) << "value " << value;
}

// Draws bit patterns instead of values, so that tiny, subnormal and huge magnitudes all get their
// share; an even spread over the value range would yield almost nothing but huge numbers.
TEST(FormatFloat, EveryFiniteFloatReadsBackTheSameWithoutExponent) {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<std::uint32_t> bits;
    int checked = 0;
    while (checked < 20000) {
        const float f = std::bit_cast<float>(bits(rng));
        // About one pattern in 256 is an infinity or a NaN. These are drawn again without being
        // counted, so 20000 finite values are really checked.
        if (!std::isfinite(f)) continue;
        ++checked;
        const std::string text = eng::formatFloat(f);
        // An exponent letter would mean scientific form, and a comma would mean a locale's decimal
        // mark or digit grouping.
        ASSERT_EQ(text.find_first_of("eE,"), std::string::npos) << text;
        float back = 0;
        const auto res = std::from_chars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(res.ec, std::errc()) << text;
        // from_chars stops without an error at the first character it cannot use, so the end
        // pointer must be checked too: "1.5x" would otherwise pass as 1.5.
        ASSERT_EQ(res.ptr, text.data() + text.size()) << text;
        // Compares values, not bits: -0.0 is printed as "0" and reads back as +0.0, which still
        // counts as equal.
        ASSERT_EQ(back, f) << text;
        if (f == std::trunc(f)) {
            ASSERT_EQ(text.find('.'), std::string::npos) << text;
        }
    }
}

TEST(FormatFloat, IgnoresTheMachineLocale) {
    const char* found = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        // setlocale returns null and changes nothing when the machine lacks the name, so the loop
        // ends with the first installed locale active, or with the old one untouched.
        if (std::setlocale(LC_ALL, name) != nullptr) {
            found = name;
            break;
        }
    }
    if (found == nullptr) GTEST_SKIP() << "no locale with a decimal comma on this machine";
    // The three calls run while the comma locale is active, and their results are kept for later.
    // 2.5 would show a decimal comma, and 1234567 would show grouped digits.
    const std::string f = eng::formatFloat(2.5f);
    const std::string r = eng::format00(1234567.0);
    const eng::ParsedInt p = eng::parseInt32(" 1234 ");
    // Restored before the checks, so that neither their output nor the tests that run later in
    // this process see the comma locale.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(f, "2.5");
    EXPECT_EQ(r, "1234567");
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.value, 1234);
}

// ---- parseInt32 -----------------------------------------------------------------------------------------

TEST(ParseInt32, AcceptsSignDigitsAndWhiteSpaceAround) {
    // The two limits matter most: the magnitude of -2147483648 does not fit a positive 32-bit
    // integer, so reading the digits as positive and negating afterwards would overflow.
    const std::pair<std::string_view, std::int32_t> cases[] = {
        {"42", 42},
        {"0", 0},
        {"-0", 0},
        {"+5", 5},
        {"007", 7},
        {"  -17 ", -17},
        {"\t\n9\r\v\f", 9},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"+0002147483647", 2147483647},
    };
    for (const auto& [text, expected] : cases) {
        // The three fields go together: a success has ok set and an empty error, and a refusal has
        // ok clear, a value of 0 and a message.
        const eng::ParsedInt r = eng::parseInt32(text);
        EXPECT_TRUE(r.ok) << eng::quoteForLog(text) << ": " << r.error;
        EXPECT_EQ(r.value, expected) << eng::quoteForLog(text);
        EXPECT_TRUE(r.error.empty());
    }
}

TEST(ParseInt32, RefusesEverythingElseWithAMessageNamingTheText) {
    // The second column is a part of the message, one for each kind of refusal: no text to read, a
    // sign alone, a malformed number, a number out of range. The sv suffix keeps the null
    // character in the view; without it the text would end there and be a valid "5". The row of 26
    // nines exceeds 64 bits as well, so a wider accumulator alone does not catch it.
    const std::pair<std::string_view, const char*> cases[] = {
        {"\u00a0" "12\u3000", "not a whole number"},  // no-break and ideographic spaces: not white space to a number
        {"\u2028" "140\u0085", "not a whole number"},
        {"", "holds no number"},
        {"   ", "holds no number"},
        {"-", "sign but no digits"},
        {"+", "sign but no digits"},
        {"+-1", "not a whole number"},
        {"--1", "not a whole number"},
        {"- 1", "not a whole number"},
        {"1 2", "not a whole number"},
        {"12a", "not a whole number"},
        {"0x10", "not a whole number"},
        {"1.0", "not a whole number"},
        {"1,000", "not a whole number"},
        {"1e3", "not a whole number"},
        {"\u0661\u0662", "not a whole number"},  // Arabic-Indic digits
        {"\uff11\uff12", "not a whole number"},  // full-width digits
        {"\u200b" "5", "not a whole number"},    // zero-width space is not white space
        {"5\0"sv, "not a whole number"},
        {"2147483648", "outside the 32-bit range"},
        {"-2147483649", "outside the 32-bit range"},
        {"99999999999999999999999999", "outside the 32-bit range"},
    };
    for (const auto& [text, why] : cases) {
        const eng::ParsedInt r = eng::parseInt32(text);
        EXPECT_FALSE(r.ok) << eng::quoteForLog(text);
        EXPECT_FALSE(static_cast<bool>(r));
        EXPECT_EQ(r.value, 0);
        EXPECT_NE(r.error.find(why), std::string::npos) << r.error;
        // The limit of 60 makes no difference for these rows, as they are all shorter; a longer
        // text would be cut the same way on both sides only if the limits agree.
        EXPECT_NE(r.error.find(eng::quoteForLog(text, 60)), std::string::npos) << r.error;
    }
}

// ---- trim and case --------------------------------------------------------------------------------------

TEST(Trim, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
    // White space is judged by whole characters, not bytes. U+00A0 is encoded as C2 A0, so a lone
    // A0 at either end must stay, and trimming from the back has to find where the last sequence
    // begins.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},
        {"play", "play"},
        {"  play  ", "play"},
        {"\t\n\v\f\r play \r\n", "play"},
        {"\u0085\u00a0\u1680play\u2000\u2005\u200a", "play"},
        {"\u2028\u2029\u202f\u205f\u3000level1\u3000", "level1"},
        {" sound on ", "sound on"},             // inner space kept
        {"\u00a0\u00a0", ""},
        {"\u200bplay\u200b", "\u200bplay\u200b"},  // zero-width space is not white space
        {"\u180eplay", "\u180eplay"},              // nor, since Unicode 6.3, the Mongolian vowel separator
        {"\xa0play\xa0", "\xa0play\xa0"},          // a lone continuation byte is not U+00A0
        {"play\xc2", "play\xc2"},                  // a cut-off sequence stays
        {" \xe3\x80 ", "\xe3\x80"},                // the cut-off start of U+3000 is not white space
        {"\xe2\x80\xa8x\xe2\x80\xa9", "x"},
    };
    for (const auto& [in, expected] : cases) {
        EXPECT_EQ(eng::trimView(in), expected) << eng::quoteForLog(in);
        EXPECT_EQ(eng::trim(in), std::string(expected)) << eng::quoteForLog(in);
    }
}

TEST(Trim, WhiteSpaceSetIsExactlyTheUnicodeOne) {
    std::vector<char32_t> found;
    // Runs upwards through U+10FFFF, surrogates included, so the list comes out sorted and one
    // comparison shows both missing and extra members.
    for (char32_t c = 0; c < 0x110000; ++c) {
        if (eng::isUnicodeWhiteSpace(c)) found.push_back(c);
    }
    const std::vector<char32_t> expected = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,
                                            0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
                                            0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F,
                                            0x3000};
    EXPECT_EQ(found, expected);
}

TEST(ToLowerAscii, ChangesOnlyAsciiLetters) {
    // Some literals are split because a hex escape swallows each hex digit after it: "\x80B" would
    // be read as a single escape instead of a byte followed by the letter B.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"TILT", "tilt"},
        {"Level10", "level10"},
        {"SoundOFF", "soundoff"},
        {"@[`{", "@[`{"},                          // the neighbours of A-Z and a-z
        {"\xc3\x80" "B", "\xc3\x80" "b"},          // À stays
        {"\xc4\xb0", "\xc4\xb0"},                  // İ stays: no Turkish dotted i
        {"K\xe2\x84\xaa", "k\xe2\x84\xaa"},        // the Kelvin sign stays
        {"A\0B"sv, "a\0b"sv},
    };
    for (const auto& [in, expected] : cases) EXPECT_EQ(eng::toLowerAscii(in), expected);
}

// ---- UTF-8 ----------------------------------------------------------------------------------------------

TEST(Utf8, CountsCodePointsAndIllFormedSequencesAsOneEach) {
    // A sequence that is right so far but cut off counts once, as E2 82 does. Where the second
    // byte is not allowed after the first, each byte counts: ED A0 80 gives three.
    const std::pair<std::string_view, std::size_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {"h\xc3\xa9llo", 5},                // héllo
        {"\xe6\x97\xa5\xe6\x9c\xac", 2},    // 日本
        {"\xf0\x9f\x9a\x9a", 1},            // a truck emoji
        {"a\xff" "b", 3},
        {"\xe2\x82", 1},                    // a cut-off three-byte sequence
        {"\xe2\x82" "a", 2},
        {"\xc0\xaf", 2},                    // overlong '/'
        {"\xed\xa0\x80", 3},                // a surrogate
        {"\xf4\x90\x80\x80", 4},            // above U+10FFFF
        {"\x80\x80", 2},
    };
    for (const auto& [text, n] : cases) EXPECT_EQ(eng::countCodePoints(text), n) << eng::quoteForLog(text);
}

TEST(Utf8, DecodesAndValidates) {
    // The index counts bytes. C3 A9 carries the bits 00011 and 101001, which join to 0xE9, and the
    // length of 2 leads to the next character.
    const auto e = eng::utf8At("\xc3\xa9", 0);
    EXPECT_TRUE(e.valid);
    EXPECT_EQ(e.codePoint, U'\u00e9');
    EXPECT_EQ(e.length, 2u);
    const auto truck = eng::utf8At("x\xf0\x9f\x9a\x9a", 1);
    EXPECT_EQ(truck.codePoint, U'\U0001F69A');
    EXPECT_EQ(truck.length, 4u);
    // An index at the end of the text yields length 0, so a loop that steps by the length must
    // test for the end itself or it would never finish.
    EXPECT_EQ(eng::utf8At("ab", 2).length, 0u);
    EXPECT_TRUE(eng::isValidUtf8("plain \xe2\x80\x94 dash \xf4\x8f\xbf\xbf"));
    // One row per rule: a byte that never occurs, overlong forms of two and three bytes, a
    // surrogate, a value above U+10FFFF, and sequences cut off at the end.
    for (std::string_view bad : {"\xff"sv, "\xc0\x80"sv, "\xe0\x80\x80"sv, "\xed\xbf\xbf"sv, "\xf5\x80\x80\x80"sv,
                                 "\xc3"sv, "a\xe2\x82"sv}) {
        EXPECT_FALSE(eng::isValidUtf8(bad)) << eng::quoteForLog(bad);
    }
}

TEST(Utf8, FirstCodePointsNeverCutsACharacter) {
    const std::string text = "Dr\xc3\xaeve \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x9a\x9a!\xff.";
    const std::size_t total = eng::countCodePoints(text);
    // Five for the first word, a space, two ideographs, a space, the truck, the exclamation mark,
    // the stray FF byte counted as one, and the full stop.
    EXPECT_EQ(total, 13u);
    std::size_t lastSize = 0;
    // Goes two past the total, so that asking for more characters than there are must return the
    // whole text.
    for (std::size_t n = 0; n <= total + 2; ++n) {
        const std::string_view head = eng::firstCodePoints(text, n);
        // The result is a view that starts at the caller's own bytes, so it lives no longer than
        // the text does.
        EXPECT_EQ(head.data(), text.data());
        EXPECT_EQ(eng::countCodePoints(head), std::min(n, total)) << n;
        EXPECT_GE(head.size(), lastSize);
        lastSize = head.size();
        // Every prefix ends on a character boundary: the rest starts with a character of its own.
        if (head.size() < text.size()) {
            // Continuation bytes have the form 10xxxxxx, so masking with C0 gives 80 for them
            // alone. The stray FF gives C0 and passes as a start.
            EXPECT_NE(static_cast<unsigned char>(text[head.size()]) & 0xC0u, 0x80u) << n;
        }
    }
    EXPECT_EQ(eng::firstCodePoints(text, 3), "Dr\xc3\xae");
    EXPECT_EQ(eng::firstCodePoints(text, 10), "Dr\xc3\xaeve \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x9a\x9a");
    EXPECT_EQ(eng::firstCodePoints(text, 100), text);
}

TEST(QuoteForLog, KeepsALogLineOnOneLineAndReadable) {
    // Quote marks and backslashes are escaped so that the end of the quoted text stays clear.
    // U+0085 and U+2028 are escaped as well, since they too are line breaks, while é passes
    // unchanged.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"levels", "\"levels\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"one\ntwo\tthree\r", "\"one\\ntwo\\tthree\\r\""},
        {"\x01\x7f", "\"\\x01\\x7F\""},
        {"bad\xff", "\"bad\\xFF\""},
        {"\xc2\x85" "x\xe2\x80\xa8", "\"\\xC2\\x85x\\u2028\""},
        {"h\xc3\xa9", "\"h\xc3\xa9\""},
    };
    for (const auto& [in, expected] : cases) EXPECT_EQ(eng::quoteForLog(in), expected);
    // The limit applies to the text, not to the quote marks, and the dots stand outside them so
    // they cannot be taken for part of the text.
    EXPECT_EQ(eng::quoteForLog("abcdef", 3), "\"abc\"...");
}

}  // namespace
