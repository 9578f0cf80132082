// The generated textures and UI images: deterministic for a seed, seamless where they tile, and with
// their details where the materials expect them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "content/art/art_set.hpp"
#include "content/art/textures.hpp"
#include "content/art/ui_images.hpp"

namespace {

using eng::ImageData;
using eng::Rgba8;

// Alpha is left out. The sum runs from 0 to 765; (10, 20, 30) against (13, 15, 30) gives 3 + 5 + 0
// = 8.
int diff(Rgba8 a, Rgba8 b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Mean colour difference between neighbouring columns x and x+1 (wrapping), over all rows.
double columnStep(const ImageData& img, int x) {
    // A double, so that the division by the row count keeps its fraction. For the last column the
    // modulo picks column 0, which makes columnStep(img, width - 1) the step across the seam.
    double s = 0;
    for (int y = 0; y < img.height; ++y) s += diff(img.at(x, y), img.at((x + 1) % img.width, y));
    return s / img.height;
}
// The same measure between rows y and y+1, averaged over the columns; the last row is compared
// with row 0.
double rowStep(const ImageData& img, int y) {
    double s = 0;
    for (int x = 0; x < img.width; ++x) s += diff(img.at(x, y), img.at(x, (y + 1) % img.height));
    return s / img.width;
}

// One generator under test. The maker takes only the seed, since each entry fixes its own size,
// and the name does more than label failures: the seam test reads it to decide whether rows are
// checked.
struct Tiled {
    const char* name;
    std::function<ImageData(std::uint32_t)> make;
};

// A new tiling texture joins both tests below by being listed here. One whose top and bottom are
// not meant to match needs "road" in its name, or the row check applies to it.
const Tiled kTiled[] = {
    {"sand", [](std::uint32_t s) { return art::sandTexture(s, 128); }},
    {"grass", [](std::uint32_t s) { return art::grassTexture(s, 128); }},
    {"rock", [](std::uint32_t s) { return art::rockTexture(s, 128); }},
    {"snow", [](std::uint32_t s) { return art::snowTexture(s, 128); }},
    {"ice", [](std::uint32_t s) { return art::iceTexture(s, 128); }},
    {"bark", [](std::uint32_t s) { return art::barkTexture(s, 128); }},
    {"leaves", [](std::uint32_t s) { return art::leavesTexture(art::LeafStyle::Grassy, s, 128); }},
    {"water", [](std::uint32_t s) { return art::waterTexture(s, 128); }},
    {"asphalt", [](std::uint32_t s) { return art::asphaltRoadTexture(s, 128); }},
    {"ice road", [](std::uint32_t s) { return art::iceRoadTexture(s, 128); }},
};

TEST(Textures, AreDeterministicOpaqueAndVaryWithTheSeed) {
    for (const Tiled& t : kTiled) {
        // a and b come from separate calls with one seed, so state carried from one call to the
        // next would show up as a difference.
        const ImageData a = t.make(11), b = t.make(11), c = t.make(12);
        ASSERT_TRUE(a.valid()) << t.name;
        EXPECT_EQ(a.width, 128) << t.name;
        EXPECT_TRUE(a == b) << t.name << ": same seed, other pixels";
        EXPECT_FALSE(a == c) << t.name << ": another seed, same pixels";
        // Pixels are four bytes each with alpha last, so index 3 and every fourth byte after it
        // are the alphas, 16384 of them at 128 by 128. ASSERT stops at the first bad one instead
        // of reporting thousands.
        for (std::size_t i = 3; i < a.pixels.size(); i += 4) ASSERT_EQ(a.pixels[i], 255) << t.name;
    }
}

TEST(Textures, TileWithoutASeam) {
    // The step across the wrap (last column to first) is no bigger than steps inside the texture.
    for (const Tiled& t : kTiled) {
        const ImageData img = t.make(5);
        double inside = 0, insideRows = 0;
        // Stops one short of the last column: that step is the seam itself, and including it in
        // the maximum would make the comparison below pass whatever the seam looks like.
        for (int i = 0; i < img.width - 1; ++i) inside = std::max(inside, columnStep(img, i));
        for (int i = 0; i < img.height - 1; ++i) insideRows = std::max(insideRows, rowStep(img, i));
        // The allowance is 5 percent plus one level. With a largest inside step of 40 the seam may
        // reach 43; the added 1 matters for nearly flat textures, where 5 percent of a tiny step
        // is next to nothing.
        EXPECT_LE(columnStep(img, img.width - 1), inside * 1.05 + 1) << t.name;
        // The road's dashes start at the top: along v only its surface must wrap, which the dash ends do not spoil.
        if (std::string(t.name).find("road") == std::string::npos && std::string(t.name) != "asphalt") {
            EXPECT_LE(rowStep(img, img.height - 1), insideRows * 1.05 + 1) << t.name;
        }
    }
}

TEST(RoadTextures, HaveDarkAsphaltWhiteEdgesAYellowCentreDashAndShoulders) {
    const ImageData road = art::asphaltRoadTexture(3, 256);
    const art::RoadMarkings m = art::kRoadMarkings;
    // Turns texture fractions into texels of a 256 image: (0.3, 0.7) is texel (76, 179). Both must
    // stay below 1, since 1.0 would give 256, one past the end.
    auto at = [&](float u, float v) { return road.at(static_cast<int>(u * 256), static_cast<int>(v * 256)); };
    const Rgba8 lane = at(0.3f, 0.7f);
    EXPECT_LT(lane.r + lane.g + lane.b, 3 * 130) << "asphalt is dark";
    // The edge line begins where the shoulder ends, so the shoulder's width plus half the line's
    // lands in the middle of the paint.
    const Rgba8 edge = at(m.shoulder + m.edgeLine * 0.5f, 0.5f);
    // The smallest channel has to be bright, which only a near-white passes; a strong yellow would
    // fail on its blue.
    EXPECT_GT(std::min({edge.r, edge.g, edge.b}), 180) << "white edge line";
    // The dash fills v from 0 to dashFraction, so half of that is its middle.
    const Rgba8 dash = at(0.5f, m.dashFraction * 0.5f);
    EXPECT_GT(dash.r, 200);
    EXPECT_GT(dash.g, 140);
    EXPECT_LT(dash.b, 120) << "yellow centre dash";
    // Halfway between the dash's end and v = 1: with a fraction of 0.4, for example, this samples
    // v = 0.7.
    const Rgba8 gap = at(0.5f, (m.dashFraction + 1) * 0.5f);
    EXPECT_LT(gap.r + gap.g + gap.b, 3 * 140) << "between dashes: asphalt";
    const Rgba8 shoulder = at(m.shoulder * 0.4f, 0.5f);
    EXPECT_GT(shoulder.r, lane.r + 40) << "the shoulder is lighter gravel";
    const ImageData ice = art::iceRoadTexture(3, 256);
    // Practically the lane spot sampled on the asphalt above, (0.3, 0.7), written as texels.
    const Rgba8 iceLane = ice.at(77, 180);
    EXPECT_GT(iceLane.r + iceLane.g + iceLane.b, 3 * 170) << "the ice road is pale";
    EXPECT_GT(iceLane.b, iceLane.r);
}

// The built roads' surfaces carry no paint of their own: their one set of lines is the road builder's,
// which follows the lanes (a painted centre dash would cross the middle lane of a three-lane stretch).
TEST(RoadTextures, TheBareSurfacesHaveTheShouldersButNoLines) {
    const art::RoadMarkings m = art::kRoadMarkings;
    struct Case {
        const char* name;
        ImageData painted, bare;
    };
    // Painted and bare share seed and size, which is what lets the checks at the end of the loop
    // ask for equal texels rather than similar ones.
    const Case cases[] = {{"asphalt", art::asphaltRoadTexture(3, 256), art::bareAsphaltRoadTexture(3, 256)},
                          {"ice", art::iceRoadTexture(3, 256), art::bareIceRoadTexture(3, 256)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sum = [](const Rgba8 p) { return p.r + p.g + p.b; };
        auto at = [](const ImageData& img, float u, float v) {
            return img.at(static_cast<int>(u * 256), static_cast<int>(v * 256));
        };
        // Where the painted one has its centre dash and its edge line, the bare one has its plain surface.
        for (const auto& [u, v] : {std::pair{0.5f, m.dashFraction * 0.5f}, std::pair{m.shoulder + m.edgeLine * 0.5f, 0.5f}}) {
            // The reference is taken from the same row v, inside the lane at u = 0.3, so the two
            // samples differ only in where they lie across the road.
            const Rgba8 plain = at(c.bare, 0.3f, v), line = at(c.bare, u, v);
            // 60 over three channels leaves about 20 each for the surface's grain.
            EXPECT_LT(std::abs(sum(line) - sum(plain)), 60) << "paint at " << u << "," << v;
            // Blue is checked by itself because yellow paint can come near the surface in total
            // brightness, high in red and green and low in blue, and so slip past the sum.
            EXPECT_LT(std::abs(static_cast<int>(line.b) - static_cast<int>(plain.b)), 30) << "a yellow dash";
        }
        // The same surface otherwise: the shoulders and the lanes' asphalt (or packed snow) are there.
        EXPECT_EQ(at(c.bare, m.shoulder * 0.4f, 0.5f), at(c.painted, m.shoulder * 0.4f, 0.5f));
        EXPECT_EQ(at(c.bare, 0.3f, 0.7f), at(c.painted, 0.3f, 0.7f));
    }
}

TEST(TreeTextures, HoldBarkOnTheLeftAndLeavesOnTheRightInEachStyle) {
    for (auto style : {art::LeafStyle::Grassy, art::LeafStyle::Ice, art::LeafStyle::Desert}) {
        const ImageData t = art::treeTexture(style, 4, 128);
        double barkR = 0, barkG = 0, leafR = 0, leafG = 0, leafB = 0;
        // One pass reads both halves: x covers the bark in columns 0 to 63, and 64 + x the leaves
        // in 64 to 127. Every sum covers the same 8192 texels, so the totals compare directly
        // without averaging.
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 64; ++x) {
                barkR += t.at(x, y).r;
                barkG += t.at(x, y).g;
                leafR += t.at(64 + x, y).r;
                leafG += t.at(64 + x, y).g;
                leafB += t.at(64 + x, y).b;
            }
        if (style != art::LeafStyle::Ice) {
            EXPECT_GT(barkR, barkG) << "bark is brown";
        }
        // Green may fall 5 percent short of red, which leaves room for yellowish foliage.
        EXPECT_GT(leafG, leafR * 0.95) << "leaves are green-ish";
        if (style == art::LeafStyle::Ice) {
            EXPECT_GT(leafB, leafR) << "ice leaves are frosted";
        }
    }
}

TEST(SplatMap, WeighsEachTexelToExactly255InTheCallersProportions) {
    // The four weights add up to 1 + v, not 1, so the map has to scale them itself. The fourth
    // layer sits in the alpha channel, where 0 means no weight rather than transparent.
    const ImageData s = art::splatMap(16, 8, [](float u, float v) { return std::array<float, 4>{u, 1 - u, v, 0.0f}; });
    ASSERT_EQ(s.width, 16);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            // Rounding each channel alone would not keep the total: two equal halves of 127.5
            // would both become 128 and make 256.
            const Rgba8 c = s.at(x, y);
            ASSERT_EQ(c.r + c.g + c.b + c.a, 255) << x << "," << y;
        }
    // Along one row only u changes and the total stays the same, so the first layer's share grows
    // with x; down a column the third layer's share grows with v in the same way.
    EXPECT_GT(s.at(15, 0).r, s.at(0, 0).r);
    EXPECT_GT(s.at(0, 7).b, s.at(0, 0).b);
    // Nothing to weigh (all zero or negative) falls back to layer 0.
    const ImageData z = art::splatMap(2, 2, [](float, float) { return std::array<float, 4>{-1, 0, 0, 0}; });
    EXPECT_EQ(z.at(1, 1), (Rgba8{255, 0, 0, 0}));
}

TEST(UiImages, AreWhiteShapesWithSoftEdges) {
    const art::SlicedImage card = art::uiCard(20);
    const ImageData& c = card.image;
    EXPECT_EQ(c.at(0, 0).a, 0) << "rounded corner";
    EXPECT_EQ(c.at(c.width / 2, c.height / 2), (Rgba8{255, 255, 255, 255}));
    // The border must hold the whole rounded corner, and two borders must leave some width between
    // them, the part a sliced image stretches.
    EXPECT_GT(card.border, 20);
    EXPECT_LT(card.border * 2, c.width);
    // Anti-aliased: some texels along the edge are partly covered.
    int partial = 0;
    // Row 1 cuts through the rounded corners just below the top edge, where coverage is partial.
    for (int x = 0; x < c.width; ++x)
        if (c.at(x, 1).a > 0 && c.at(x, 1).a < 255) ++partial;
    EXPECT_GT(partial, 0);

    const art::SlicedImage button = art::uiButton(24);
    const ImageData& b = button.image;
    EXPECT_GT(b.at(b.width / 2, b.height / 4).r, b.at(b.width / 2, b.height - 3).r) << "a darker lip along the bottom";

    const ImageData circle = art::uiCircle(64);
    EXPECT_EQ(circle.at(32, 32).a, 255);
    // (1, 1) is about 44 texels from the centre of a circle whose radius can be at most 32.
    EXPECT_EQ(circle.at(1, 1).a, 0);
    const ImageData ring = art::uiRing(64, 8);
    EXPECT_EQ(ring.at(32, 32).a, 0);
    // 28 texels above the centre, close to the rim, so inside the band while the middle stays
    // hollow.
    EXPECT_EQ(ring.at(32, 4).a, 255);
    // The four points below are texels of a 64 image; at another size they would fall on other
    // parts of the lock.
    const ImageData lock = art::uiLock(64);
    EXPECT_EQ(lock.at(32, 40).a, 0) << "keyhole";
    EXPECT_EQ(lock.at(16, 48).a, 255) << "body";
    EXPECT_EQ(lock.at(32, 14).a, 255) << "shackle top";
    EXPECT_EQ(lock.at(32, 24).a, 0) << "inside the shackle";
    const ImageData spin = art::uiSpinner(64);
    int dots = 0;
    // Counts solid texels along the middle row, not whole dots; one is enough.
    for (int x = 0; x < 64; ++x) dots += spin.at(x, 32).a > 128 ? 1 : 0;
    EXPECT_GT(dots, 0);
}

TEST(ArtSet, HoldsEveryNamedPieceOnce) {
    const art::ArtSet set = art::generateArtSet(1);
    // These lists ask for presence only, so further pieces in the set do not fail here.
    for (const char* name : {"truck.red", "truck.yellow", "truck.blue", "truck.wheel", "tree.pine", "tree.broadleaf",
                             "tree.acacia", "coin", "checkpoint", "gate.posts", "gate.boom", "barrel", "crate", "log",
                             "mine", "timer", "sky", "stone.0"})
        EXPECT_EQ(set.meshes.count(name), 1u) << name;
    for (const char* name : {"sand", "grass", "rock", "snow", "ice", "road.asphalt", "road.ice", "bark", "tree.grassy",
                             "tree.ice", "tree.desert", "water", "white", "ui.card", "ui.button", "ui.circle", "ui.lock",
                             "ui.spinner"})
        EXPECT_EQ(set.images.count(name), 1u) << name;
    EXPECT_GT(set.cardBorder, 0);
}

}  // namespace
