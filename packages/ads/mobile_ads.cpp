/*
 * Plays the primary ad network in memory on top of Core. A call that acts on a handle is written
 * to the call log, the handle is matched against the current run, and then state changes. Loads
 * settle their outcome at once but queue the result, and shows and closes post their events, so
 * handlers run in a later pump and not inside the call that caused them. Results end in emit,
 * which finds subscribers by kind, serial and event. A handle is an epoch plus a 1-based position
 * in a vector that does not shrink during a run, so destroyed slots are only marked dead.
 */
#include "packages/ads/mobile_ads.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "packages/ads/core.hpp"

namespace ads::mobile {

namespace {

using detail::quoteText;

// Each item is quoted, so a comma inside one cannot be taken for a separator: the items a,b and c
// give ["a,b","c"].
std::string listText(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ',';
        out += quoteText(items[i]);
    }
    out += ']';
    return out;
}

std::string_view positionText(AdPosition p) { return p == AdPosition::Top ? "top" : "bottom"; }

// The limits are inclusive: 1280 x 720 passes, 1281 x 50 does not, and a zero or negative side
// fails. The check is made when a banner loads, not when it is created, so a bad size surfaces as
// a FailedToLoad event.
bool validSize(AdSize s) {
    return s.width > 0 && s.height > 0 && static_cast<float>(s.width) <= kScreenWidth &&
           static_cast<float>(s.height) <= kScreenHeight;
}

}  // namespace

// Sections come in a fixed order and empty ones are left out, so equal requests give equal log
// text. One keyword puzzle and one extra k with value v give keywords=["puzzle"] extras={"k":"v"}.
std::string AdRequest::describe() const {
    if (isPlain()) return "plain";
    std::vector<std::string> parts;
    if (!testDevices_.empty()) parts.push_back("testDevices=" + listText(testDevices_));
    if (!keywords_.empty()) parts.push_back("keywords=" + listText(keywords_));
    if (!extras_.empty()) {
        std::string e = "extras={";
        for (std::size_t i = 0; i < extras_.size(); ++i) {
            if (i > 0) e += ',';
            e += quoteText(extras_[i].first);
            e += ':';
            e += quoteText(extras_[i].second);
        }
        e += '}';
        parts.push_back(std::move(e));
    }
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += ' ';
        out += parts[i];
    }
    return out;
}

AdRequest::Builder& AdRequest::Builder::addTestDevice(std::string deviceId) {
    request_.testDevices_.push_back(std::move(deviceId));
    return *this;
}
AdRequest::Builder& AdRequest::Builder::addKeyword(std::string keyword) {
    request_.keywords_.push_back(std::move(keyword));
    return *this;
}
// Pairs are appended in call order. A repeated key does not replace the earlier one; both appear
// in describe.
AdRequest::Builder& AdRequest::Builder::addExtra(std::string key, std::string value) {
    request_.extras_.emplace_back(std::move(key), std::move(value));
    return *this;
}

std::string_view eventName(AdEventKind kind) {
    switch (kind) {
        case AdEventKind::Loaded: return "Loaded";
        case AdEventKind::FailedToLoad: return "FailedToLoad";
        case AdEventKind::Opening: return "Opening";
        case AdEventKind::Started: return "Started";
        case AdEventKind::Rewarded: return "Rewarded";
        case AdEventKind::Closed: return "Closed";
        case AdEventKind::Clicked: return "Clicked";
    }
    // Reached only by a value cast from outside the enumeration, since every named kind returns
    // above.
    return "unknown";
}

MobileAds::MobileAds(detail::Core& core) : core_(core) {}

// Serials and subscription ids start from 1 again here, so an old handle can carry the same serial
// as a new object. Only the epoch tells them apart, and this method does not change it: it has to
// go together with Core::reset, which raises the epoch and empties the queue.
void MobileAds::reset() {
    banners_.clear();
    interstitials_.clear();
    rewarded_ = Rewarded{};
    subscriptions_.clear();
    nextSubscription_ = 1;
}

// --- Looking objects up -------------------------------------------------------------------------------------

namespace {
// "mobile.banner#2", "mobile.banner(empty)", "mobile.banner#2(stale)": what the call log and the log say.
template <class T>
std::string label(std::string_view kind, const T& handle, bool live) {
    if (handle.empty()) return fmt::format("mobile.{}(empty)", kind);
    // A run has one rewarded video, so its serial would add nothing and is left out.
    if (kind == "rewardedVideo") return live ? "mobile.rewardedVideo" : "mobile.rewardedVideo(stale)";
    return fmt::format("mobile.{}#{}{}", kind, handle.serial(), live ? "" : "(stale)");
}
}  // namespace

// The lookup for calls that act on a banner: a handle that does not resolve is logged as an error
// and gives null. The pointer leads into banners_, so it must not be kept across createBannerView,
// which may move the elements.
MobileAds::Banner* MobileAds::find(BannerView view, std::string_view operation) {
    Banner* b = nullptr;
    // The epoch is compared as well as the range, because a serial from an earlier run may well be
    // within the current vector. Serial 3 is banners_[2].
    if (!view.empty() && view.epoch_ == core_.epoch && view.serial_ <= banners_.size() &&
        banners_[view.serial_ - 1].alive)
        b = &banners_[view.serial_ - 1];
    if (b == nullptr)
        core_.log.errorf("ads: {} {}: {} handle, nothing done", label("banner", view, false), operation,
                         view.empty() ? "empty" : "stale");
    return b;
}

MobileAds::Interstitial* MobileAds::find(InterstitialAd ad, std::string_view operation) {
    Interstitial* i = ad.empty() ? nullptr : peekInterstitial(ad.epoch_, ad.serial_);
    if (i == nullptr)
        core_.log.errorf("ads: {} {}: {} handle, nothing done", label("interstitial", ad, false), operation,
                         ad.empty() ? "empty" : "stale");
    return i;
}

// The rewarded video cannot be destroyed, so a matching epoch is all that a valid handle needs.
MobileAds::Rewarded* MobileAds::find(RewardBasedVideoAd video, std::string_view operation) {
    if (!video.empty() && video.epoch_ == core_.epoch) return &rewarded_;
    core_.log.errorf("ads: {} {}: {} handle, nothing done", label("rewardedVideo", video, false), operation,
                     video.empty() ? "empty" : "stale");
    return nullptr;
}

// The silent counterpart of find. Callers use it to learn whether the handle is live, so that they
// can label the call record before find reports an error.
const MobileAds::Banner* MobileAds::peek(BannerView view) const {
    if (view.empty() || view.epoch_ != core_.epoch || view.serial_ > banners_.size()) return nullptr;
    const Banner& b = banners_[view.serial_ - 1];
    return b.alive ? &b : nullptr;
}

// Takes bare numbers instead of a handle because queued callbacks keep only the epoch and serial.
// Serial 0 is refused first, as serial - 1 would wrap to a huge index.
MobileAds::Interstitial* MobileAds::peekInterstitial(std::uint32_t epoch, std::uint32_t serial) {
    if (serial == 0 || epoch != core_.epoch || serial > interstitials_.size()) return nullptr;
    Interstitial& i = interstitials_[serial - 1];
    return i.alive ? &i : nullptr;
}

// Asked when a queued event is delivered: its object may have been destroyed, or the run replaced,
// since it was queued.
bool MobileAds::alive(Kind kind, std::uint32_t epoch, std::uint32_t serial) const {
    if (epoch != core_.epoch || serial == 0) return false;
    switch (kind) {
        case Kind::Banner: return serial <= banners_.size() && banners_[serial - 1].alive;
        case Kind::Interstitial: return serial <= interstitials_.size() && interstitials_[serial - 1].alive;
        case Kind::Rewarded: return true;
    }
    return false;
}

// --- Banner views -------------------------------------------------------------------------------------------

BannerView MobileAds::createBannerView(std::string adUnitId, AdSize size, AdPosition position) {
    Banner banner;
    banner.unit = std::move(adUnitId);
    banner.size = size;
    banner.position = position;
    banners_.push_back(std::move(banner));
    // The serial is the size after the push, so the first banner of a run gets 1 and lives at
    // index 0.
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
    // A second load during the wait is dropped with a log line only. It raises no event of its own
    // and takes no fill draw, so the caller hears just the first load's result.
    if (b->loading) {
        core_.log.infof("ads: mobile.banner#{} loadAd: a load is already under way", view.serial());
        return;
    }
    b->loading = true;
    std::string failure;
    // The outcome is fixed now and only reported later. The draw comes last in the chain, so an
    // invalid request uses up no random number and the fills of later loads stay the same for a
    // given seed. A fill rate of 1 fills every draw, as draws stay below 1; a rate of 0 fills
    // none.
    if (b->unit.empty()) failure = "invalid request: empty ad unit id";
    else if (!validSize(b->size)) failure = "invalid request: ad size does not fit the screen";
    else if (!core_.drawFill(core_.mobileDraws)) failure = "no fill";
    const std::uint32_t epoch = core_.epoch;
    const std::uint32_t serial = view.serial();
    // Captures the epoch and serial, not the Banner pointer: creating another banner may
    // reallocate the vector before the result is due, and this one may be destroyed. With a delay
    // of 1.0, a load at time 5.0 is delivered by the first pump at 6.0 or later.
    core_.schedule(core_.loadDueTime(), [this, epoch, serial, failure] {
        if (!alive(Kind::Banner, epoch, serial)) return;
        Banner& banner = banners_[serial - 1];
        // Cleared before emit, so a handler of Loaded or FailedToLoad can call loadAd again and
        // have it accepted.
        banner.loading = false;
        // A refresh that is not filled keeps the ad the banner already shows, as a real banner does.
        if (failure.empty()) banner.loaded = true;
        else core_.log.infof("ads: mobile.banner#{} failed to load: {}", serial, failure);
        AdEvent event;
        event.kind = failure.empty() ? AdEventKind::Loaded : AdEventKind::FailedToLoad;
        event.error = failure;
        emit(Kind::Banner, serial, std::move(event));
    });
}

void MobileAds::show(BannerView view) {
    core_.record(label("banner", view, peek(view) != nullptr), "show");
    // Visibility is separate from loading: a banner may be shown before its ad arrives, and hiding
    // it keeps the loaded ad.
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
    // The slot stays in the vector so that the serials of later banners still match their
    // positions, and so that this serial is not handed out again in the same run. A load result
    // still queued finds the slot dead and does nothing.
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
    // Centred across screen_ and flush with its top or bottom edge. If screen_ is the full 1280 x
    // 720, a 320 x 50 banner at the bottom gets x = (1280 - 320) / 2 = 480 and y = 720 - 50 = 670.
    s.rect = Rect{screen_.x + (screen_.w - w) / 2.0f,
                  b.position == AdPosition::Top ? screen_.y : screen_.y + screen_.h - h, w, h};
    s.shown = b.visible;
    s.loading = b.loading;
    s.loaded = b.loaded;
    return s;
}

// Creation order, without the destroyed ones. The serial comes from the slot index, so gaps left
// by destroyed banners do not renumber the rest.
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
    // Runs from newest to oldest, so where banners overlap the newest takes the press, and a
    // single press reaches one banner at most. The index is tested before it is decremented, which
    // keeps the unsigned counter from wrapping on an empty list.
    for (std::size_t i = banners_.size(); i-- > 0;) {
        const Banner& b = banners_[i];
        if (!b.alive || !b.visible) continue;
        const auto serial = static_cast<std::uint32_t>(i + 1);
        const BannerState s = stateOf(serial, b);
        if (!s.rect.contains(x, y)) continue;
        core_.record("player", "pressBanner", fmt::format("{} x={} y={}", s.name, x, y));
        // A visible banner without an ad still takes the press and returns true, but raises no
        // Clicked.
        if (b.loaded) post(Kind::Banner, serial, AdEvent{AdEventKind::Clicked, {}, {}, {}});
        return true;
    }
    return false;
}

// --- Interstitials ------------------------------------------------------------------------------------------

InterstitialAd MobileAds::createInterstitial(std::string adUnitId) {
    Interstitial ad;
    ad.unit = std::move(adUnitId);
    interstitials_.push_back(std::move(ad));
    const InterstitialAd handle(core_.epoch, static_cast<std::uint32_t>(interstitials_.size()));
    core_.record("mobile", "createInterstitial", "unit=" + quoteText(interstitials_.back().unit),
                 fmt::format("interstitial#{}", handle.serial()));
    return handle;
}

void MobileAds::loadAd(InterstitialAd handle, const AdRequest& request) {
    // Worked out before the call is recorded, so the record can say stale and still come ahead of
    // the error that find logs.
    const bool live = !handle.empty() && peekInterstitial(handle.epoch_, handle.serial_) != nullptr;
    core_.record(label("interstitial", handle, live), "loadAd", "request=" + request.describe());
    Interstitial* ad = find(handle, "loadAd");
    if (ad == nullptr) return;
    const std::uint32_t serial = handle.serial();
    // Tested before the loading and loaded flags, because show clears loaded and sets used for
    // good. The failure is posted for the next pump instead of waiting out the load delay, and it
    // takes no fill draw.
    if (ad->used) {
        // One interstitial, one show: the network answers a second load with a failure.
        const std::string why = "this interstitial was already shown; create a new one";
        core_.log.infof("ads: mobile.interstitial#{} failed to load: {}", serial, why);
        post(Kind::Interstitial, serial, AdEvent{AdEventKind::FailedToLoad, {}, why, {}});
        return;
    }
    // An ad already loaded is kept, not replaced, and no event follows.
    if (ad->loading || ad->loaded) {
        core_.log.infof("ads: mobile.interstitial#{} loadAd: {}", serial,
                        ad->loading ? "a load is already under way" : "an ad is already loaded");
        return;
    }
    ad->loading = true;
    std::string failure;
    if (ad->unit.empty()) failure = "invalid request: empty ad unit id";
    else if (!core_.drawFill(core_.mobileDraws)) failure = "no fill";
    const std::uint32_t epoch = core_.epoch;
    core_.schedule(core_.loadDueTime(), [this, epoch, serial, failure] {
        Interstitial* i = peekInterstitial(epoch, serial);
        // The result counts only for a slot that is still alive and still waiting for it.
        if (i == nullptr || !i->loading) return;
        i->loading = false;
        i->loaded = failure.empty();
        if (!failure.empty()) core_.log.infof("ads: mobile.interstitial#{} failed to load: {}", serial, failure);
        AdEvent event;
        event.kind = failure.empty() ? AdEventKind::Loaded : AdEventKind::FailedToLoad;
        event.error = failure;
        emit(Kind::Interstitial, serial, std::move(event));
    });
}

// The lookup here is silent so that the answer can go into the same call record. find is called
// afterwards only for its error line. The answer turns false again once the ad is shown.
bool MobileAds::isLoaded(InterstitialAd handle) {
    Interstitial* ad = handle.empty() ? nullptr : peekInterstitial(handle.epoch_, handle.serial_);
    const bool loaded = ad != nullptr && ad->loaded;
    core_.record(label("interstitial", handle, ad != nullptr), "isLoaded", {}, loaded ? "true" : "false");
    if (ad == nullptr) find(handle, "isLoaded");
    return loaded;
}

void MobileAds::show(InterstitialAd handle) {
    const bool live = !handle.empty() && peekInterstitial(handle.epoch_, handle.serial_) != nullptr;
    core_.record(label("interstitial", handle, live), "show");
    Interstitial* ad = find(handle, "show");
    if (ad == nullptr) return;
    const std::uint32_t serial = handle.serial();
    if (!ad->loaded) {
        core_.log.infof("ads: mobile.interstitial#{} show: {}", serial,
                        ad->used      ? "already shown once"
                        : ad->loading ? "still loading"
                                      : "not loaded");
        return;
    }
    // The slot is shared with the video network. Nothing has changed yet, so the ad stays loaded
    // and can be shown once the slot is free.
    if (core_.fullScreenBusy()) {
        core_.log.infof("ads: mobile.interstitial#{} show: another full-screen ad is up", serial);
        return;
    }
    // The ad is spent from this point, however early it is closed; used is what later makes loadAd
    // answer with a failure.
    ad->loaded = false;
    ad->used = true;
    ad->showing = true;
    const std::uint32_t epoch = core_.epoch;
    core_.openFullScreen(FullScreenAd{fmt::format("mobile.interstitial#{}", serial), {}, core_.now, core_.frame},
                         [this, epoch, serial](bool) {
                             // Runs after Core has emptied the full-screen slot, so a Closed
                             // handler can show another ad. The completed flag is ignored because
                             // an interstitial gives no reward.
                             Interstitial* i = peekInterstitial(epoch, serial);
                             if (i == nullptr) return;
                             i->showing = false;
                             post(Kind::Interstitial, serial, AdEvent{AdEventKind::Closed, {}, {}, {}});
                         });
    // Queued now, ahead of any Closed. Even if the ad is closed before the next pump, the order of
    // queueing puts Opening first.
    post(Kind::Interstitial, serial, AdEvent{AdEventKind::Opening, {}, {}, {}});
}

void MobileAds::destroy(InterstitialAd handle) {
    const bool live = !handle.empty() && peekInterstitial(handle.epoch_, handle.serial_) != nullptr;
    core_.record(label("interstitial", handle, live), "destroy");
    Interstitial* ad = find(handle, "destroy");
    if (ad == nullptr) return;
    // Only while this ad is the one on screen, as the call would otherwise take down somebody
    // else's. The close callback is skipped, so no Closed event is raised.
    if (ad->showing) core_.dropFullScreen();
    *ad = Interstitial{};
    ad->alive = false;
    dropSubscriptions(Kind::Interstitial, handle.serial());
}

// --- The rewarded video -------------------------------------------------------------------------------------

RewardBasedVideoAd MobileAds::rewardBasedVideo() {
    core_.record("mobile", "rewardBasedVideo", {}, "rewardedVideo");
    // Every call within a run gives an equal handle. The fixed serial 1 is the one used when
    // subscribing to and emitting this object's events.
    return RewardBasedVideoAd(core_.epoch, 1);
}

// Shared by loadAd and by show when nothing is loaded. Callers must first rule out a load under
// way, a loaded ad and a video on screen, since none of that is checked here.
void MobileAds::startRewardedLoad(const AdRequest& request, std::string unit) {
    rewarded_.loading = true;
    // The request and unit are remembered so that a later show with nothing loaded can repeat this
    // load.
    rewarded_.request = request;
    rewarded_.unit = unit;
    std::string failure;
    if (unit.empty()) failure = "invalid request: empty ad unit id";
    else if (!core_.drawFill(core_.mobileDraws)) failure = "no fill";
    const std::uint32_t epoch = core_.epoch;
    core_.schedule(core_.loadDueTime(), [this, epoch, failure] {
        // There is no slot to look up, so the epoch alone says whether the result belongs to this
        // run.
        if (epoch != core_.epoch || !rewarded_.loading) return;
        rewarded_.loading = false;
        rewarded_.loaded = failure.empty();
        if (!failure.empty()) core_.log.infof("ads: mobile.rewardedVideo failed to load: {}", failure);
        AdEvent event;
        event.kind = failure.empty() ? AdEventKind::Loaded : AdEventKind::FailedToLoad;
        event.error = failure;
        emit(Kind::Rewarded, 1, std::move(event));
    });
}

void MobileAds::loadAd(RewardBasedVideoAd video, const AdRequest& request, std::string adUnitId) {
    const bool live = !video.empty() && video.epoch_ == core_.epoch;
    core_.record(label("rewardedVideo", video, live), "loadAd",
                 fmt::format("request={} unit={}", request.describe(), quoteText(adUnitId)));
    Rewarded* r = find(video, "loadAd");
    if (r == nullptr) return;
    // A video on screen blocks loading too. The close callback clears showing before it posts its
    // events, so a Rewarded or Closed handler can load the next one.
    if (r->loading || r->loaded || r->showing) {
        core_.log.infof("ads: mobile.rewardedVideo loadAd: {}",
                        r->showing   ? "a video is showing"
                        : r->loading ? "a load is already under way"
                                     : "an ad is already loaded");
        return;
    }
    startRewardedLoad(request, std::move(adUnitId));
}

bool MobileAds::isLoaded(RewardBasedVideoAd video) {
    const bool live = !video.empty() && video.epoch_ == core_.epoch;
    const bool loaded = live && rewarded_.loaded;
    core_.record(label("rewardedVideo", video, live), "isLoaded", {}, loaded ? "true" : "false");
    if (!live) find(video, "isLoaded");
    return loaded;
}

void MobileAds::show(RewardBasedVideoAd video) {
    const bool live = !video.empty() && video.epoch_ == core_.epoch;
    core_.record(label("rewardedVideo", video, live), "show");
    Rewarded* r = find(video, "show");
    if (r == nullptr) return;
    if (r->showing) {
        core_.log.info("ads: mobile.rewardedVideo show: already showing");
        return;
    }
    if (!r->loaded) {
        if (r->loading) {
            core_.log.info("ads: mobile.rewardedVideo show: still loading");
            return;
        }
        core_.log.info("ads: mobile.rewardedVideo show: none loaded, loading one");
        // This only starts a load, with the last request and unit used, or with a newly built
        // request and the configured unit if there was none. The video does not open when the load
        // succeeds; the caller has to call show again after Loaded.
        startRewardedLoad(r->request ? *r->request : AdRequest::Builder().build(),
                          r->unit ? *r->unit : core_.config.rewardVideoAdId);
        return;
    }
    if (core_.fullScreenBusy()) {
        core_.log.info("ads: mobile.rewardedVideo show: another full-screen ad is up");
        return;
    }
    r->loaded = false;
    r->showing = true;
    const std::uint32_t epoch = core_.epoch;
    core_.openFullScreen(FullScreenAd{"mobile.rewardedVideo", {}, core_.now, core_.frame},
                         [this, epoch](bool completed) {
                             if (epoch != core_.epoch) return;
                             rewarded_.showing = false;
                             // The reward depends on the ad having played to its end, and is
                             // queued before Closed so that handlers see it first. An ad shown at
                             // frame 100 with closeAfterFrames at 120 closes by itself at frame
                             // 220 with completed true, and so is rewarded.
                             if (completed)
                                 post(Kind::Rewarded, 1, AdEvent{AdEventKind::Rewarded, {}, {}, kTestReward});
                             post(Kind::Rewarded, 1, AdEvent{AdEventKind::Closed, {}, {}, {}});
                         });
    // Both fall due at the same time, and Core runs such items in queueing order, so Started
    // follows Opening in the same pump.
    post(Kind::Rewarded, 1, AdEvent{AdEventKind::Opening, {}, {}, {}});
    post(Kind::Rewarded, 1, AdEvent{AdEventKind::Started, {}, {}, {}});
}

// --- Events -------------------------------------------------------------------------------------------------

std::string_view MobileAds::kindName(Kind kind) {
    switch (kind) {
        case Kind::Banner: return "banner";
        case Kind::Interstitial: return "interstitial";
        case Kind::Rewarded: return "rewardedVideo";
    }
    return "unknown";
}

// Keeps out subscriptions to events the object does not raise. The rewarded video's rule excludes
// just Clicked, so an added event kind would be accepted there at once but refused for the other
// two until listed.
bool MobileAds::raises(Kind kind, AdEventKind e) {
    using K = AdEventKind;
    switch (kind) {
        case Kind::Banner: return e == K::Loaded || e == K::FailedToLoad || e == K::Clicked;
        case Kind::Interstitial: return e == K::Loaded || e == K::FailedToLoad || e == K::Opening || e == K::Closed;
        case Kind::Rewarded: return e != K::Clicked;
    }
    return false;
}

// Expects a live object; the subscribe overloads check that. The call is recorded before the
// checks, so refused subscriptions also show in the call log. A refusal returns 0, which is not a
// valid id because numbering starts at 1.
SubscriptionId MobileAds::addSubscription(Kind kind, std::uint32_t serial, std::string object, AdEventKind event,
                                          AdEventHandler handler) {
    core_.record(object, "subscribe", std::string(eventName(event)));
    if (!raises(kind, event)) {
        core_.log.errorf("ads: {} subscribe: {} is not an event of this object", object, eventName(event));
        return 0;
    }
    if (!handler) {
        core_.log.errorf("ads: {} subscribe {}: no handler given", object, eventName(event));
        return 0;
    }
    const SubscriptionId id = nextSubscription_++;
    subscriptions_.push_back(Subscription{id, kind, serial, event, std::move(handler)});
    return id;
}

SubscriptionId MobileAds::subscribe(BannerView view, AdEventKind kind, AdEventHandler handler) {
    const bool live = peek(view) != nullptr;
    // A dead handle is recorded here, and a live one in addSubscription, so a call leaves one
    // record either way. find is called for its error line alone.
    if (!live) {
        core_.record(label("banner", view, false), "subscribe", std::string(eventName(kind)));
        find(view, "subscribe");
        return 0;
    }
    return addSubscription(Kind::Banner, view.serial(), label("banner", view, true), kind, std::move(handler));
}

SubscriptionId MobileAds::subscribe(InterstitialAd ad, AdEventKind kind, AdEventHandler handler) {
    const bool live = !ad.empty() && peekInterstitial(ad.epoch_, ad.serial_) != nullptr;
    if (!live) {
        core_.record(label("interstitial", ad, false), "subscribe", std::string(eventName(kind)));
        find(ad, "subscribe");
        return 0;
    }
    return addSubscription(Kind::Interstitial, ad.serial(), label("interstitial", ad, true), kind,
                           std::move(handler));
}

SubscriptionId MobileAds::subscribe(RewardBasedVideoAd video, AdEventKind kind, AdEventHandler handler) {
    const bool live = !video.empty() && video.epoch_ == core_.epoch;
    if (!live) {
        core_.record(label("rewardedVideo", video, false), "subscribe", std::string(eventName(kind)));
        find(video, "subscribe");
        return 0;
    }
    return addSubscription(Kind::Rewarded, 1, "mobile.rewardedVideo", kind, std::move(handler));
}

// An unknown id, 0 included, removes nothing and is not an error. It may be called from a handler,
// even for the subscription being run.
void MobileAds::unsubscribe(SubscriptionId id) {
    core_.record("mobile", "unsubscribe", fmt::format("id={}", id));
    std::erase_if(subscriptions_, [id](const Subscription& s) { return s.id == id; });
}

void MobileAds::dropSubscriptions(Kind kind, std::uint32_t serial) {
    // Kind and serial must both match, because banner 1 and interstitial 1 have the same serial.
    std::erase_if(subscriptions_, [&](const Subscription& s) { return s.kind == kind && s.serial == serial; });
}

void MobileAds::emit(Kind kind, std::uint32_t serial, AdEvent event) {
    event.source = kind == Kind::Rewarded ? std::string("rewardedVideo") : fmt::format("{}#{}", kindName(kind), serial);
    // Handlers may subscribe, unsubscribe or reset while this runs: take the ids first, and look each one up
    // again just before calling it.
    std::vector<SubscriptionId> ids;
    // A handler added for this same event while it is being delivered is not in the list, and
    // first hears the next one.
    for (const Subscription& s : subscriptions_)
        if (s.kind == kind && s.serial == serial && s.event == event.kind) ids.push_back(s.id);
    const std::uint32_t epoch = core_.epoch;
    const std::string what = fmt::format("{} {}", event.source, eventName(event.kind));
    for (SubscriptionId id : ids) {
        // A reset restarts the ids at 1, so an old id 3 could now belong to an unrelated
        // subscription of the new run. Stopping here keeps this event from reaching it.
        if (epoch != core_.epoch) return;
        auto it = std::find_if(subscriptions_.begin(), subscriptions_.end(),
                               [id](const Subscription& s) { return s.id == id; });
        // An earlier handler of this event removed the subscription, or destroyed the object it
        // belonged to.
        if (it == subscriptions_.end()) continue;
        const AdEventHandler handler = it->handler;  // a copy: the handler may unsubscribe itself
        core_.guarded(what, [&] { handler(event); });
    }
}

// Queues an event for the next pump that starts after this call. Whether the object is alive is
// asked at delivery, so events pending when it is destroyed are dropped.
void MobileAds::post(Kind kind, std::uint32_t serial, AdEvent event) {
    const std::uint32_t epoch = core_.epoch;
    // The lambda is mutable so that the captured event can be moved out; that is fine because a
    // queued item is run at most once.
    core_.post([this, kind, epoch, serial, event = std::move(event)]() mutable {
        if (alive(kind, epoch, serial)) emit(kind, serial, std::move(event));
    });
}

}  // namespace ads::mobile
