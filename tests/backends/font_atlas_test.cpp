// Text without a graphics context: UTF-8 decoding, the baked atlas, and the layout of lines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "backends/sdl_gl/font_atlas.hpp"

namespace {

using sdlgl::FontAtlas;
using sdlgl::FontFace;
using sdlgl::TextAlign;
using sdlgl::TextVAlign;
using sdlgl::UiRect;

// Feeds literal byte strings to decodeUtf8, then checks FontAtlas through its public calls alone:
// glyph lookup, measure, layout and the baked image. The Fonts tests share one atlas, baked before
// the first of them and deleted after the last, and read it through const references, so they
// don't depend on each other's order. The FontFiles test bakes its own atlases because it needs
// paths that fail. Expected positions are given as tolerances around the rect or the em size, not
// as exact pixels, since they depend on the font's own metrics.
TEST(Utf8, DecodesValidSequencesAndReplacesEachBadByte) {
    struct Case {
        const char* name;
        std::string in;
        std::u32string out;
    };
    // Some literals are split in two because a hex escape takes as many hex digits as follow:
    // "\x80b" would be read as one escape, not as byte 80 and the letter b.
    const Case cases[] = {
        {"ascii", "Go!", U"Go!"},
        {"two bytes", "caf\xC3\xA9", U"caf\u00E9"},
        {"three bytes", "5\xE2\x82\xAC", U"5\u20AC"},
        {"four bytes", "\xF0\x9F\x9A\x9A", U"\U0001F69A"},
        {"lone continuation", "a\x80" "b", U"a\uFFFDb"},
        {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"cut short at the end", "ok\xE2\x82", U"ok\uFFFD\uFFFD"},
        {"cut short by ascii", "\xE2" "A", U"\uFFFDA"},
        {"empty", "", U""},
    };
    for (const Case& c : cases) EXPECT_EQ(sdlgl::decodeUtf8(c.in), c.out) << c.name;
}

class Fonts : public ::testing::Test {
protected:
    // These members are static because GoogleTest builds a new fixture object for each test, while
    // the atlas has to outlive them all.
    static void SetUpTestSuite() {
        std::string error;
        // Empty braces leave FontFiles at its defaults. release() gives up the smart pointer's
        // ownership, so TearDownTestSuite has to delete the atlas.
        atlas_ = FontAtlas::bake({}, error).release();
        ASSERT_NE(atlas_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete atlas_;
        atlas_ = nullptr;
    }
    static FontAtlas* atlas_;
};
FontAtlas* Fonts::atlas_ = nullptr;

TEST(FontFiles, AMissingRegularFaceIsOneClearErrorAndAMissingBoldFallsBack) {
    std::string error;
    EXPECT_EQ(FontAtlas::bake({"/nonexistent/font.ttf", ""}, error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;
    // Starting from the defaults keeps a regular face that loads, so the bold path is the one
    // thing that fails here.
    sdlgl::FontFiles files;
    files.bold = "/nonexistent/bold.ttf";
    // Still holds the first bake's message, which would otherwise be printed if the second one
    // failed.
    error.clear();
    auto atlas = FontAtlas::bake(files, error);
    ASSERT_NE(atlas, nullptr) << error;
    EXPECT_FALSE(atlas->hasBold());
    EXPECT_GT(atlas->measure("Bold", 24, FontFace::Bold).width, 0);
}

TEST_F(Fonts, AtlasHoldsBothFacesAsDistanceFields) {
    const FontAtlas& f = *atlas_;
    EXPECT_TRUE(f.hasBold());
    // The cast makes a failure print the code point as a number.
    for (char32_t cp : {U'A', U'z', U'0', U'\u00E9', U'\u20AC', U'\u2014', U'\u25B6'}) {
        EXPECT_TRUE(f.hasGlyph(FontFace::Regular, cp)) << static_cast<std::uint32_t>(cp);
        EXPECT_TRUE(f.hasGlyph(FontFace::Bold, cp)) << static_cast<std::uint32_t>(cp);
    }
    EXPECT_FALSE(f.hasGlyph(FontFace::Regular, 0x7F)) << "DEL is not baked";
    // Inside a glyph the field is high, far outside it is zero, and there are values in between.
    const eng::ImageData& img = f.image();
    int low = 0, mid = 0, high = 0;
    // Starts at byte 3 and steps by 4, so it reads the alpha of each RGBA pixel.
    for (std::size_t i = 3; i < img.pixels.size(); i += 4) {
        const int a = img.pixels[i];
        low += a == 0;
        high += a > 200;
        // Counts 101 to 155, around the middle of the range. Values such as 50 or 180 fall in none
        // of the three bands.
        mid += a > 100 && a < 156;
    }
    EXPECT_GT(low, 0);
    EXPECT_GT(mid, 1000);
    EXPECT_GT(high, 1000);
}

TEST_F(Fonts, BoldIsWiderAndSizeScalesTheText) {
    const FontAtlas& f = *atlas_;
    const float w24 = f.measure("Haulroad", 24, FontFace::Regular).width;
    EXPECT_GT(f.measure("Haulroad", 24, FontFace::Bold).width, w24);
    EXPECT_NEAR(f.measure("Haulroad", 48, FontFace::Regular).width, 2 * w24, 0.5f);
    EXPECT_NEAR(f.lineHeight(FontFace::Regular, 48), 2 * f.lineHeight(FontFace::Regular, 24), 1e-3f);
    EXPECT_GT(f.lineHeight(FontFace::Regular, 24), 24.0f) << "a line is taller than an em";
}

TEST_F(Fonts, AlignsEachLineInItsRect) {
    const FontAtlas& f = *atlas_;
    const UiRect r{100, 50, 400, 200};
    // Finds the box around the glyph quads. It starts inside out, so the first glyph replaces all
    // four limits, and a layout without glyphs fails the checks below.
    auto inkSpan = [](const sdlgl::TextLayout& l, float& left, float& right, float& top, float& bottom) {
        left = top = 1e9f;
        right = bottom = -1e9f;
        for (const auto& g : l.glyphs) {
            left = std::min(left, g.x0);
            right = std::max(right, g.x1);
            top = std::min(top, g.y0);
            bottom = std::max(bottom, g.y1);
        }
    };
    float l, rt, t, b;
    const auto left = f.layout("Level 3", r, 32, FontFace::Bold, TextAlign::Left, TextVAlign::Top, false);
    inkSpan(left, l, rt, t, b);
    EXPECT_NEAR(l, r.x, 8) << "left aligned starts at the rect's left";
    // Quads may reach past the rect by the field's spread, so the limit is 50 minus the spread,
    // not 50.
    EXPECT_GE(t, r.y - f.spread());
    const auto right = f.layout("Level 3", r, 32, FontFace::Bold, TextAlign::Right, TextVAlign::Bottom, false);
    inkSpan(right, l, rt, t, b);
    EXPECT_NEAR(rt, r.x + r.w, 8) << "right aligned ends at the rect's right";
    EXPECT_LE(b, r.y + r.h + f.spread());
    // The rect's middle is at 50 + 200 / 2 = 150, so the whole line must lie in the lower half.
    EXPECT_GT(t, r.y + r.h / 2);
    const auto centre = f.layout("Level 3", r, 32, FontFace::Bold, TextAlign::Centre, TextVAlign::Middle, false);
    inkSpan(centre, l, rt, t, b);
    EXPECT_NEAR((l + rt) / 2, r.x + r.w / 2, 3);
    EXPECT_NEAR((t + b) / 2, r.y + r.h / 2, 6);
}

TEST_F(Fonts, WrapsAtSpacesWithinTheWidthAndBreaksAtNewlines) {
    const FontAtlas& f = *atlas_;
    const std::string text = "Deliver the crates to the farm before the sun goes down";
    const auto one = f.measure(text, 24, FontFace::Regular);
    EXPECT_EQ(one.lines, 1);
    const auto wrapped = f.measure(text, 24, FontFace::Regular, 250);
    EXPECT_GT(wrapped.lines, 2);
    EXPECT_LE(wrapped.width, 250.0f);
    // Counts full line heights between the baselines, plus the first line's ascent and a quarter
    // em below the last. At size 24 that quarter is 6, with 2.4 allowed either way.
    EXPECT_NEAR(wrapped.height, f.lineHeight(FontFace::Regular, 24) * static_cast<float>(wrapped.lines - 1) +
                                    f.ascent(FontFace::Regular, 24) + 24 * 0.25f,
                24 * 0.1f);
    // Every glyph of the wrapped text is drawn (spaces have no quad), none lost at the breaks.
    std::size_t letters = 0;
    for (char c : text) letters += c != ' ';
    EXPECT_EQ(f.layout(text, UiRect{0, 0, 250, 500}, 24, FontFace::Regular, TextAlign::Left, TextVAlign::Top, true).glyphs.size(), letters);
    // The two newlines in a row enclose an empty line, which counts: one, two, nothing, four.
    EXPECT_EQ(f.measure("one\ntwo\n\nfour", 24, FontFace::Regular).lines, 4);
    // A word longer than the line is cut rather than overflowing.
    const auto longWord = f.measure("Supercalifragilistic", 24, FontFace::Regular, 60);
    EXPECT_GT(longWord.lines, 1);
    EXPECT_LE(longWord.width, 60.0f);
}

TEST_F(Fonts, DrawsAMissingCharacterAsTheReplacementGlyph) {
    const FontAtlas& f = *atlas_;
    // The comparison below means something only while the font lacks this character.
    EXPECT_FALSE(f.hasGlyph(FontFace::Regular, 0x4E2D));
    // These three bytes encode U+4E2D, and those in the next call encode U+FFFD itself. Equal
    // texture coordinates and widths show that both chose the same glyph.
    const auto missing = f.layout("\xE4\xB8\xAD", UiRect{0, 0, 100, 40}, 24, FontFace::Regular, TextAlign::Left, TextVAlign::Top, false);
    const auto replacement = f.layout("\xEF\xBF\xBD", UiRect{0, 0, 100, 40}, 24, FontFace::Regular, TextAlign::Left, TextVAlign::Top, false);
    ASSERT_EQ(missing.glyphs.size(), 1u);
    ASSERT_EQ(replacement.glyphs.size(), 1u);
    EXPECT_FLOAT_EQ(missing.glyphs[0].u0, replacement.glyphs[0].u0);
    EXPECT_FLOAT_EQ(missing.width, replacement.width);
}

}  // namespace
