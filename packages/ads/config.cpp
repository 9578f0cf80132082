/*
 * Turns a flat JSON settings object into an AdConfig and refuses keys and values it does not know.
 * loadConfig reads the file and passes its text to parseConfig, which checks the document as a
 * whole before it looks up each key in one table of fields. That table pairs a key's help text
 * with the function that checks and stores its value. Failures surface as a ConfigError naming the
 * source and, where one is at fault, the key.
 */
#include "packages/ads/config.hpp"

#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/platform/file_text.hpp"

namespace ads {

namespace {

using nlohmann::json;

// Indexed by the numeric value of ChannelName in both directions, so the order here must follow
// the enumerators; a swap would read and print the wrong channel.
constexpr std::array<std::string_view, 3> kChannelNames{"Lumenfold", "GrayRiverPlay", "Quillmont"};
// The file is a flat object. The JSON writer that quotes a bad value recurses, so a value nested a few
// hundred thousand levels deep would overflow the stack: such a value is refused before anything reads it.
constexpr int kMaxNesting = 64;
// A handful of identifiers and numbers; anything this big is not a configuration.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// A value quoted in an error: enough to recognise it, never a wall of text.
std::string shown(const json& value) {
    std::string text = value.dump();
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

// Carries the source and key a value came from, so that each typed read can name both when it
// fails. Both are views: the strings behind them must outlive the reader, and fail copies them
// into the exception.
struct Reader {
    std::string_view source;
    std::string_view field;

    [[noreturn]] void fail(const std::string& reason) const {
        throw ConfigError(std::string(source), std::string(field), reason);
    }

    std::string text(const json& v) const {
        if (!v.is_string()) fail(fmt::format("must be a string (got {})", v.type_name()));
        return v.get<std::string>();
    }
    double number(const json& v) const {
        if (!v.is_number()) fail(fmt::format("must be a number (got {})", v.type_name()));
        return v.get<double>();
    }
    std::uint64_t whole(const json& v, std::uint64_t max) const {
        // The sign is settled before the unsigned read, because -1 read as unsigned would become
        // 18446744073709551615 and pass a check against the largest limit. A number written as 5.0
        // is floating-point to the JSON library and is refused as well.
        const bool negative = v.is_number_integer() && !v.is_number_unsigned() && v.get<std::int64_t>() < 0;
        if (!v.is_number_integer() || negative || v.get<std::uint64_t>() > max)
            fail(fmt::format("must be a whole number from 0 to {} (got {})", max, shown(v)));
        return v.get<std::uint64_t>();
    }
};

bool isHttpUrl(std::string_view url) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (lower(url[i]) != prefix[i]) return false;
        return true;
    };
    std::size_t rest = 0;
    if (startsWithNoCase("https://")) rest = 8;
    else if (startsWithNoCase("http://")) rest = 7;
    else return false;
    // The address is handed to the system's opener as one argument; white space or control characters in it
    // are a broken setting, not something to pass on.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    // The host runs from the end of the scheme to the first slash, question mark or hash, or to
    // the end of the text. With rest at 7 and the first slash at index 8 it is one character long;
    // a slash at index 7 leaves 0, and the address is refused.
    const std::size_t hostEnd = url.find_first_of("/?#", rest);
    const std::size_t hostLength = (hostEnd == std::string_view::npos ? url.size() : hostEnd) - rest;
    return hostLength > 0;
}

struct Field {
    ConfigFieldHelp help;
    std::function<void(const Reader&, const json&, AdConfig&)> read;
};

// The one list of accepted keys: parseConfig rejects a key that is not here, and configFieldHelp
// shows the entries in this order. A new setting needs its AdConfig member and an entry whose
// reader checks the value before storing it.
const std::vector<Field>& fields() {
    static const std::vector<Field> table{
        {{"bannerAdId", "ad unit identifier of the primary network's banner"},
         [](const Reader& r, const json& v, AdConfig& c) { c.bannerAdId = r.text(v); }},
        {{"interstitialAdId", "ad unit identifier of the primary network's interstitial"},
         [](const Reader& r, const json& v, AdConfig& c) { c.interstitialAdId = r.text(v); }},
        {{"rewardVideoAdId", "ad unit identifier of the primary network's rewarded video"},
         [](const Reader& r, const json& v, AdConfig& c) { c.rewardVideoAdId = r.text(v); }},
        {{"channelName", "publishing channel: \"Lumenfold\", \"GrayRiverPlay\" or \"Quillmont\""},
         [](const Reader& r, const json& v, AdConfig& c) {
             const std::string name = r.text(v);
             for (std::size_t i = 0; i < kChannelNames.size(); ++i) {
                 if (name == kChannelNames[i]) {
                     c.channelName = static_cast<ChannelName>(i);
                     return;
                 }
             }
             r.fail(fmt::format("must be \"Lumenfold\", \"GrayRiverPlay\" or \"Quillmont\" (got {})", shown(v)));
         }},
        {{"videoGameId", "the video network's game identifier, decimal digits"},
         [](const Reader& r, const json& v, AdConfig& c) {
             const std::string id = r.text(v);
             // Starting from "not empty" makes an empty string fail just as one with a letter
             // does. The identifier stays text, so leading zeros survive: "007" is stored as
             // "007".
             bool digits = !id.empty();
             for (char ch : id) digits = digits && ch >= '0' && ch <= '9';
             if (!digits) r.fail(fmt::format("must be a string of decimal digits (got {})", shown(v)));
             c.videoGameId = id;
         }},
        {{"videoPlacementId", "the video network's placement to show"},
         [](const Reader& r, const json& v, AdConfig& c) { c.videoPlacementId = r.text(v); }},
        {{"storeUrl", "address of the game's store page, http or https"},
         [](const Reader& r, const json& v, AdConfig& c) {
             const std::string url = r.text(v);
             if (!isHttpUrl(url))
                 r.fail(fmt::format("must be an http:// or https:// address with a host and no spaces (got {})",
                                    shown(v)));
             c.storeUrl = url;
         }},
        {{"loadDelaySeconds", "real seconds from an ad load request to its result, 0 or more"},
         [](const Reader& r, const json& v, AdConfig& c) {
             const double d = r.number(v);
             if (!(d >= 0.0)) r.fail(fmt::format("must be 0 or more (got {})", shown(v)));
             c.loadDelaySeconds = d;
         }},
        {{"fillRate", "chance that an ad load is filled, from 0 to 1"},
         [](const Reader& r, const json& v, AdConfig& c) {
             const double f = r.number(v);
             if (!(f >= 0.0 && f <= 1.0)) r.fail(fmt::format("must be from 0 to 1 (got {})", shown(v)));
             c.fillRate = f;
         }},
        {{"seed", "seed of the fill draws, a whole number"},
         [](const Reader& r, const json& v, AdConfig& c) {
             c.seed = r.whole(v, std::numeric_limits<std::uint64_t>::max());
         }},
        {{"closeAfterFrames", "frames a full-screen ad stays up before it closes by itself; 0: until closed"},
         [](const Reader& r, const json& v, AdConfig& c) {
             // The read has already capped the value at the 32-bit maximum, so the cast loses
             // nothing.
             c.closeAfterFrames = static_cast<std::uint32_t>(r.whole(v, std::numeric_limits<std::uint32_t>::max()));
         }},
    };
    return table;
}

}  // namespace

std::string_view channelNameText(ChannelName channel) {
    const auto i = static_cast<std::size_t>(channel);
    return i < kChannelNames.size() ? kChannelNames[i] : std::string_view("unknown");
}

std::span<const ConfigFieldHelp> configFieldHelp() {
    // Static, because the returned span owns nothing and its entries must outlive the call.
    static const std::vector<ConfigFieldHelp> help = [] {
        std::vector<ConfigFieldHelp> out;
        for (const Field& f : fields()) out.push_back(f.help);
        return out;
    }();
    return help;
}

// The base is built first, from file, field and reason while they are still whole; only then are
// they moved into the members. An empty field means the document as a whole is at fault, and the
// message leaves the field out.
ConfigError::ConfigError(std::string file, std::string field, std::string reason)
    : std::runtime_error(field.empty() ? fmt::format("ad config \"{}\": {}", file, reason)
                                       : fmt::format("ad config \"{}\": field \"{}\" {}", file, field, reason)),
      file_(std::move(file)),
      field_(std::move(field)),
      reason_(std::move(reason)) {}

AdConfig parseConfig(std::string_view text, std::string_view source) {
    // Two values for one key would silently drop one of them: report the key instead.
    std::set<std::string> seen;
    std::optional<std::string> duplicate;
    std::string topKey;               // the top-level key being read
    std::optional<std::string> deep;  // the first key whose value nests too deep
    // Runs during the parse, while repeats can still be seen: the finished object holds one value
    // per key. Keys at depth 1 belong to the outer object, so the same name inside a nested value
    // is not a repeat. Returning true keeps every value; the callback only takes notes, and the
    // errors are raised after the parse.
    auto onEvent = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) {
            topKey = parsed.get<std::string>();
            if (!seen.insert(topKey).second && !duplicate) duplicate = topKey;
        }
        if (depth > kMaxNesting && !deep) deep = topKey;
        return true;
    };
    if (const auto nul = eng::nulByteError(text))
        throw ConfigError(std::string(source), "", "is not valid JSON: " + *nul);
    json doc;
    try {
        doc = json::parse(text.begin(), text.end(), onEvent);
    } catch (const json::exception& e) {
        throw ConfigError(std::string(source), "", "is not valid JSON: " + eng::jsonErrorText(e.what()));
    }
    if (!doc.is_object())
        throw ConfigError(std::string(source), "", fmt::format("must hold a JSON object (got {})", doc.type_name()));
    if (duplicate) throw ConfigError(std::string(source), *duplicate, "is given more than once");
    if (deep)
        throw ConfigError(std::string(source), *deep, fmt::format("nests deeper than {} levels", kMaxNesting));

    AdConfig config;
    // The library's object iterates in key order, not file order, so with both seed and fillRate
    // wrong the error names fillRate. Absent settings keep the defaults of AdConfig, and a throw
    // part-way leaves the caller with no half-read configuration.
    for (const auto& [key, value] : doc.items()) {
        const Field* field = nullptr;
        for (const Field& f : fields())
            if (f.help.name == key) field = &f;
        if (field == nullptr) throw ConfigError(std::string(source), key, "is not a setting of the ad config");
        field->read(Reader{source, key}, value, config);
    }
    return config;
}

AdConfig loadConfig(const std::filesystem::path& file) {
    const std::string name = file.string();
    // Named on the command line, so a pipe is read like a file; the cap keeps /dev/zero from eating memory.
    const eng::FileText in = eng::readFileText(file, kMaxFileBytes, eng::SpecialFiles::Read);
    // The size error is passed on as it stands, while other failures get the words "cannot be
    // read" in front.
    if (in.status == eng::FileText::Status::TooLarge) throw ConfigError(name, "", in.error);
    if (!in.ok()) throw ConfigError(name, "", "cannot be read: " + in.error);
    return parseConfig(in.text, name);
}

}  // namespace ads
