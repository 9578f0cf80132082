#pragma once
// The second ad network: initialised once with the game's identifier and a test flag, it then keeps its video
// placements filled by itself and shows one by name. A stand-in that behaves like the real network: the
// configured placement starts loading when the network is initialised, is ready after the load delay (real
// time) when the fill draw says so, and otherwise tries again after another delay; after a show it loads the
// next video. Test mode is recorded but does not change the fill: the fill rate is what tests set.
//
// The result of a show reaches its handler in the next pump (AdNetworks::pump), on the main thread: Finished
// when the video played to its end, Skipped when the player closed it early, Failed when nothing could be shown
// (not initialised, unknown placement, not ready, another full-screen ad up).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ads {
class AdNetworks;
namespace detail {
class Core;
}
}  // namespace ads

namespace ads::video {

enum class ShowResult : std::uint8_t { Finished, Skipped, Failed };
std::string_view resultName(ShowResult result);

using ShowResultHandler = std::function<void(ShowResult)>;

class VideoAds {
public:
    VideoAds(const VideoAds&) = delete;
    VideoAds& operator=(const VideoAds&) = delete;

    // A game identifier is decimal digits; any other is refused (logged) and the network stays uninitialised,
    // so a later call may try again. A second initialisation is ignored.
    void initialize(std::string gameId, bool testMode);
    bool isReady(std::string_view placementId);
    void show(std::string_view placementId, ShowResultHandler onResult = {});

    // For the host, not recorded.
    bool isInitialized() const { return initialized_; }
    bool testMode() const { return testMode_; }
    const std::string& gameId() const { return gameId_; }

private:
    friend class ads::AdNetworks;
    struct Placement {
        std::string name;
        bool loading = false;
        bool ready = false;
        bool showing = false;
    };

    explicit VideoAds(detail::Core& core);
    void reset();
    Placement* find(std::string_view name);
    void startLoad(std::size_t index);
    void fail(std::string_view placementId, std::string_view why, ShowResultHandler onResult);

    detail::Core& core_;
    bool initialized_ = false;
    bool testMode_ = false;
    std::string gameId_;
    std::vector<Placement> placements_;
};

}  // namespace ads::video
