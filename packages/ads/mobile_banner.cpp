// Banner views: on screen from their creation at the top or bottom edge, an ad in them once a load is filled.
#include <fmt/format.h>

#include "packages/ads/core.hpp"
#include "packages/ads/mobile_ads.hpp"
#include "packages/ads/mobile_labels.hpp"

namespace ads::mobile {

namespace {

using ads::detail::quoteText;

// Keeps banner views in a vector and works out where they sit and who takes a press. Each call is
// recorded first, then the handle is resolved, then the state changes. A load settles its outcome
// at once but applies it in a scheduled callback, which updates the flags and then raises the
// event. Screen rectangles are not stored: stateOf computes them from the current screen, so
// listing and press testing agree after the screen changes.
std::string_view positionText(AdPosition p) { return p == AdPosition::Top ? "top" : "bottom"; }

// Measured against the fixed 1280 x 720 reference, not the rectangle given to setScreen: a width
// of 1400 is refused even on a wider window.
bool validSize(AdSize s) {
    return s.width > 0 && s.height > 0 && static_cast<float>(s.width) <= kScreenWidth &&
           static_cast<float>(s.height) <= kScreenHeight;
}

}  // namespace

using detail::label;

BannerView MobileAds::createBannerView(std::string adUnitId, AdSize size, AdPosition position) {
    Banner banner;
    banner.unit = std::move(adUnitId);
    banner.size = size;
    banner.position = position;
    banners_.push_back(std::move(banner));
    // The serial is the size after the push, so the first banner has serial 1 at index 0, and 0
    // stays free to mean an empty handle.
    const BannerView view(core_.epoch, static_cast<std::uint32_t>(banners_.size()));
    core_.record("mobile", "createBannerView",
                 fmt::format("unit={} size={}x{} position={}", quoteText(banners_.back().unit), size.width,
                             size.height, positionText(position)),
                 fmt::format("banner#{}", view.serial()));
    return view;
}

void MobileAds::loadAd(BannerView view, const AdRequest& request) {
    const bool live = peek(view) != nullptr;
    core_.record(label("banner", view, live), "loadAd", "request=" + request.describe());
    Banner* b = find(view, "loadAd");
    if (b == nullptr) return;
    if (b->loading) {
        core_.log.infof("ads: mobile.banner#{} loadAd: a load is already under way", view.serial());
        return;
    }
    b->loading = true;
    // Only a request that passes both checks makes a fill draw, so an invalid one uses up none of
    // the draws.
    std::string failure;
    if (b->unit.empty()) failure = "invalid request: empty ad unit id";
    else if (!validSize(b->size)) failure = "invalid request: ad size does not fit the screen";
    else if (!core_.drawFill(core_.mobileDraws)) failure = "no fill";
    // The callback keeps the epoch and serial instead of the pointer b, because the vector may
    // grow or be cleared before the answer comes.
    const std::uint32_t epoch = core_.epoch;
    const std::uint32_t serial = view.serial();
    core_.schedule(core_.loadDueTime(), [this, epoch, serial, failure] {
        if (!alive(Kind::Banner, epoch, serial)) return;
        Banner& banner = banners_[serial - 1];
        banner.loading = false;
        // A refresh that is not filled keeps the ad the banner already shows, as a real banner does.
        if (failure.empty()) banner.loaded = true;
        else core_.log.infof("ads: mobile.banner#{} failed to load: {}", serial, failure);
        AdEvent event;
        event.kind = failure.empty() ? AdEventKind::Loaded : AdEventKind::FailedToLoad;
        event.error = failure;
        // The flags are set before this, so a handler sees the new state. The reference banner
        // must not be used afterwards, since a handler may create banners and move the storage.
        emit(Kind::Banner, serial, std::move(event));
    });
}

void MobileAds::show(BannerView view) {
    core_.record(label("banner", view, peek(view) != nullptr), "show");
    if (Banner* b = find(view, "show")) b->visible = true;
}

void MobileAds::hide(BannerView view) {
    core_.record(label("banner", view, peek(view) != nullptr), "hide");
    if (Banner* b = find(view, "hide")) b->visible = false;
}

void MobileAds::destroy(BannerView view) {
    core_.record(label("banner", view, peek(view) != nullptr), "destroy");
    Banner* b = find(view, "destroy");
    if (b == nullptr) return;
    *b = Banner{};
    // A fresh Banner starts out alive, so this must follow the overwrite. The dead slot stays in
    // the vector to keep the other serials pointing at their own banners.
    b->alive = false;
    dropSubscriptions(Kind::Banner, view.serial());
}

BannerState MobileAds::stateOf(std::uint32_t serial, const Banner& b) const {
    BannerState s;
    s.handle = BannerView(core_.epoch, serial);
    s.name = fmt::format("banner#{}", serial);
    s.adUnitId = b.unit;
    s.size = b.size;
    s.position = b.position;
    const float w = static_cast<float>(b.size.width);
    const float h = static_cast<float>(b.size.height);
    // For 320 x 50 at the bottom of the default screen, x is (1280 - 320) / 2 = 480 and y is 720 -
    // 50 = 670.
    s.rect = Rect{screen_.x + (screen_.w - w) / 2.0f,
                  b.position == AdPosition::Top ? screen_.y : screen_.y + screen_.h - h, w, h};
    s.shown = b.visible;
    s.loading = b.loading;
    s.loaded = b.loaded;
    return s;
}

std::vector<BannerState> MobileAds::banners() const {
    std::vector<BannerState> out;
    for (std::size_t i = 0; i < banners_.size(); ++i)
        if (banners_[i].alive) out.push_back(stateOf(static_cast<std::uint32_t>(i + 1), banners_[i]));
    return out;
}

std::optional<BannerState> MobileAds::bannerState(BannerView view) const {
    const Banner* b = peek(view);
    if (b == nullptr) return std::nullopt;
    return stateOf(view.serial(), *b);
}

bool MobileAds::press(float x, float y) {
    // Runs from newest to oldest, so where banners overlap the one drawn on top takes the press.
    for (std::size_t i = banners_.size(); i-- > 0;) {
        const Banner& b = banners_[i];
        if (!b.alive || !b.visible) continue;
        const auto serial = static_cast<std::uint32_t>(i + 1);
        const BannerState s = stateOf(serial, b);
        if (!s.rect.contains(x, y)) continue;
        core_.record("player", "pressBanner", fmt::format("{} x={} y={}", s.name, x, y));
        // A visible banner without an ad still takes the press, but raises no event.
        if (b.loaded) post(Kind::Banner, serial, AdEvent{AdEventKind::Clicked, {}, {}, {}});
        return true;
    }
    return false;
}

}  // namespace ads::mobile
