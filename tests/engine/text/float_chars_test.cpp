// The portable number forms (used where the C++ library has no floating-point <charconv>) must give the
// same characters and values as the desktop library's: snapshots and scenario files read the same on both.
#include "engine/text/float_chars.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace {

std::string standardFixed(float v) {
    char buf[80];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

std::optional<double> standardRead(std::string_view t) {
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
    return v;
}

TEST(FloatChars, FixedShortestMatchesTheLibraryOnChosenValues) {
    // Fractions, whole numbers, values whose shortest digits end before the units (written exactly),
    // tiny and huge magnitudes, negatives, the float limits.
    for (float v : {0.1f, -0.1f, 1.5f, 3.0f, 100.0f, 1234.5f, 0.001f, 1.5e-7f, 1e-10f, 123456789.0f, 16777216.0f,
                    16777218.0f, 3.0e10f, 1e20f, 1e30f, -2.5e12f, 3.4028235e38f, 1.17549435e-38f, 1.4e-45f,
                    0.3f, 2.0f / 3.0f, 97.4f, -53.6f})
        EXPECT_EQ(eng::portable::floatFixedShortest(v), standardFixed(v)) << v;
}

TEST(FloatChars, FixedShortestMatchesTheLibraryOnRandomFloats) {
    std::mt19937 rng(17);
    std::uniform_int_distribution<std::uint32_t> bits;
    int compared = 0;
    while (compared < 200000) {
        const float v = std::bit_cast<float>(bits(rng));
        if (!std::isfinite(v) || v == 0) continue;
        ASSERT_EQ(eng::portable::floatFixedShortest(v), standardFixed(v)) << std::bit_cast<std::uint32_t>(v);
        ++compared;
    }
}

TEST(FloatChars, ReadsWhatTheLibraryReadsAndRefusesWhatItRefuses) {
    for (const char* t : {"1", "-0.5", "1e3", "1E-3", "2.", ".5", "-.5", "007", "1e+2", "123.456e-2", "1e", "1e+",
                          "+1", " 1", "1 ", "0x10", "inf", "nan", "-", ".", "", "1,5", "--1", "1e3.5", "e5",
                          "12345678901234567890", "0.000001", "-inf", "Infinity", "NaN", "infx"}) {
        const std::optional<double> ours = eng::portable::readGeneralNumber(t), theirs = standardRead(t);
        EXPECT_EQ(ours.has_value(), theirs.has_value()) << '"' << t << '"';
        if (ours && theirs) {
            if (std::isnan(*theirs)) {
                EXPECT_TRUE(std::isnan(*ours)) << '"' << t << '"';
            } else {
                EXPECT_EQ(*ours, *theirs) << '"' << t << '"';
            }
        }
    }
}

TEST(FloatChars, WholeNumbersAreExact) {
    EXPECT_EQ(eng::doubleFixedWhole(0), "0");
    EXPECT_EQ(eng::doubleFixedWhole(-12), "-12");
    EXPECT_EQ(eng::doubleFixedWhole(1e22), "10000000000000000000000");
    EXPECT_EQ(eng::doubleFixedWhole(2.5), "2");  // round half to even, as the library's fixed form
}

}  // namespace
