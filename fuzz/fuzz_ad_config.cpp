// The ad configuration: any text either gives a configuration within the documented ranges, or one
// ConfigError that names the file. Nothing else in the ad layer may throw.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>

#include "fuzz/fuzz_check.hpp"
#include "packages/ads/config.hpp"

namespace {

using hr::fuzz::check;

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
        if (c != prefix[i]) return false;
    }
    return true;
}

void checkParsed(const ads::AdConfig& c) {
    // Written as what must hold, so a NaN fails too: every comparison with it is false.
    check(c.fillRate >= 0 && c.fillRate <= 1, "accepted a fill rate outside 0 to 1");
    check(c.loadDelaySeconds >= 0, "accepted a negative or NaN load delay");
    check(ads::channelNameText(c.channelName) != "unknown", "accepted an unknown channel");
    // The empty test is needed because find_first_not_of also returns npos for an empty string.
    check(!c.videoGameId.empty() && c.videoGameId.find_first_not_of("0123456789") == std::string::npos,
          "accepted a video game id that is not decimal digits", c.videoGameId);
    check(startsWithNoCase(c.storeUrl, "http://") || startsWithNoCase(c.storeUrl, "https://"),
          "accepted a store address that is not http or https", c.storeUrl);
    for (char ch : c.storeUrl)
        check(static_cast<unsigned char>(ch) > 0x20 && ch != 0x7f,
              "accepted a store address with a blank or control character");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        checkParsed(ads::parseConfig(text, "fuzz.json"));
        // Reached only when parseConfig returned, so a text with a NUL byte must have been refused
        // by then. A failed check aborts rather than throws, so the handlers below cannot swallow
        // it.
        check(text.find('\0') == std::string_view::npos, "accepted a text holding a NUL byte");
    } catch (const ads::ConfigError& e) {
        const std::string_view message = e.what();
        check(e.file() == "fuzz.json" && message.starts_with("ad config \"fuzz.json\": ") &&
                  !e.reason().empty(),
              "a refusal that does not name the file or say what is wrong", message);
        // The tag would come first; the text quoted after it may hold anything, "[json." included.
        check(!e.reason().starts_with("is not valid JSON: [json."), "a refusal with the JSON library's tag",
              message);
    } catch (const std::exception& e) {
        // The ConfigError handler comes first, so only other standard exceptions arrive here;
        // typeid reports the thrown type, not the base.
        hr::fuzz::broken("an exception other than ConfigError",
                         std::string(typeid(e).name()) + ": " + e.what());
    }
    return 0;
}
