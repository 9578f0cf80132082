#pragma once
// The ad settings of a build: the primary network's three ad unit identifiers and channel, the video network's
// game identifier and placement, the store page's address, and how the stand-in networks behave (load delay,
// fill rate, seed, how long a full-screen ad stays up in a headless run).
//
// Read from a JSON object whose keys are the field names below; a key left out keeps its default, and the
// defaults are plainly test values. A bad file throws ConfigError, which names the file and the field; nothing
// else in this layer throws. Identifiers are not secrets, but nothing here logs the whole configuration.
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ads {

// The publishing channel a build is made for; the values are those of the game's own enumeration.
enum class ChannelName : std::int32_t { Lumenfold = 0, GrayRiverPlay = 1, Quillmont = 2 };

std::string_view channelNameText(ChannelName channel);

struct AdConfig {
    std::string bannerAdId = "test-banner-unit";
    std::string interstitialAdId = "test-interstitial-unit";
    std::string rewardVideoAdId = "test-rewarded-unit";
    ChannelName channelName = ChannelName::Lumenfold;
    std::string videoGameId = "1234567";
    std::string videoPlacementId = "video";
    std::string storeUrl = "https://example.com/test-store-page";
    double loadDelaySeconds = 1.0;     // real (unscaled) seconds from a load request to its result
    double fillRate = 1.0;             // chance that a load is filled, 0 to 1
    std::uint64_t seed = 1;            // seeds the fill draws, so a run is repeatable
    std::uint32_t closeAfterFrames = 120;  // a full-screen ad closes by itself after this many frames; 0: never

    friend bool operator==(const AdConfig&, const AdConfig&) = default;
};

// One line of help per field, in the order above, for --help texts and docs.
struct ConfigFieldHelp {
    std::string_view name;
    std::string_view help;
};
std::span<const ConfigFieldHelp> configFieldHelp();

class ConfigError : public std::runtime_error {
public:
    ConfigError(std::string file, std::string field, std::string reason);

    const std::string& file() const { return file_; }
    // The offending key; empty when the file as a whole is at fault (unreadable, not JSON, not an object).
    const std::string& field() const { return field_; }
    const std::string& reason() const { return reason_; }

private:
    std::string file_;
    std::string field_;
    std::string reason_;
};

// Reads and checks a configuration file. Throws ConfigError.
AdConfig loadConfig(const std::filesystem::path& file);

// The same for text already in memory; `source` names it in errors. Throws ConfigError.
AdConfig parseConfig(std::string_view text, std::string_view source);

}  // namespace ads
