/*
 * Turns the ad state into panels and labels appended to the caller's command list. The order of
 * the pushes is the layering: banners first, then the full-screen backdrop, its card and texts,
 * and the close button last. Nothing is kept between calls, so the overlay follows whatever state
 * is passed in.
 */
#include "backends/sdl_gl/bridge/ad_overlay.hpp"

#include <algorithm>

namespace sdlgl {

namespace {

UiText label(std::string s, UiRect r, float size, Colour c, FontFace face = FontFace::Bold,
             TextAlign align = TextAlign::Centre) {
    UiText t;
    t.text = std::move(s);
    t.rect = r;
    t.size = size;
    t.colour = c;
    t.face = face;
    t.align = align;
    t.valign = TextVAlign::Middle;
    return t;
}

}  // namespace

void drawAdOverlay(const AdOverlay& ads, const UiRect& window, std::vector<UiCommand>& out) {
    for (const AdOverlay::Banner& b : ads.banners) {
        if (!b.loaded || b.rect.w <= 0 || b.rect.h <= 0) continue;
        // A plain white strip with the small "Ad" badge real banners carry.
        out.push_back(UiPanel{b.rect, {1, 1, 1, 0.97f}, 6, 0, {0.1f, 0.12f, 0.16f, 0.25f}, 1});
        // A 50-pixel strip gives min(38, 34) = 34, so the badge is 40.8 wide and sits 8 below the
        // strip's top.
        const float badge = std::min(b.rect.h - 12, 34.0f);
        const UiRect br{b.rect.x + 8, b.rect.y + (b.rect.h - badge) * 0.5f, badge * 1.2f, badge};
        out.push_back(UiPanel{br, {1.0f, 0.72f, 0.12f, 1}, 4});
        out.push_back(label("Ad", br, badge * 0.55f, {0.1f, 0.1f, 0.12f, 1}));
        // The 16 is the 8-pixel gap after the badge plus 8 kept free at the right: a 320-wide
        // strip at x 0 with a 40.8 badge has text from 56.8 to 312.
        const UiRect tr{br.x + br.w + 8, b.rect.y, b.rect.x + b.rect.w - (br.x + br.w + 16), b.rect.h};
        out.push_back(label(b.label.empty() ? "Test ad" : b.label, tr, std::min(20.0f, b.rect.h * 0.4f),
                            {0.15f, 0.18f, 0.24f, 1}, FontFace::Regular, TextAlign::Left));
    }
    if (const auto& f = ads.fullScreen) {
        out.push_back(UiPanel{window, {0.04f, 0.05f, 0.08f, 0.96f}, 0});
        // Fixed place, centred in 1280 by 720 (340 + 600 + 340, 190 + 340 + 190), while the
        // backdrop takes the window's rectangle to cover the margins too.
        const UiRect card{340, 190, 600, 340};
        out.push_back(UiPanel{card, {0.97f, 0.98f, 1.0f, 1}, 28});
        const UiRect badge{card.x + 24, card.y + 24, 56, 34};
        out.push_back(UiPanel{badge, {1.0f, 0.72f, 0.12f, 1}, 6});
        out.push_back(label("Ad", badge, 20, {0.1f, 0.1f, 0.12f, 1}));
        out.push_back(label(f->title, {card.x, card.y + 110, card.w, 64}, 44, {0.1f, 0.12f, 0.16f, 1}));
        out.push_back(label(f->detail, {card.x, card.y + 180, card.w, 40}, 24, {0.35f, 0.4f, 0.48f, 1},
                            FontFace::Regular));
        out.push_back(label("Close it with the button in the corner", {card.x, card.y + 250, card.w, 40}, 22,
                            {0.35f, 0.4f, 0.48f, 1}, FontFace::Regular));
        // The close button: a white disc with a dark cross, where the stand-in takes the closing press.
        const UiRect c = f->close;
        // Half the shorter side as corner radius makes a square button a full disc.
        const float r = std::min(c.w, c.h) * 0.5f;
        out.push_back(UiPanel{c, {1, 1, 1, 0.95f}, r, 0, {0, 0, 0, 0.3f}, 2});
        out.push_back(label("\xC3\x97", {c.x, c.y - 2, c.w, c.h}, c.h * 0.7f, {0.1f, 0.12f, 0.16f, 1}));
    }
}

}  // namespace sdlgl
