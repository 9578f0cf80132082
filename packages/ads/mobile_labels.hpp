#pragma once
// Inside the ad folder: the names the primary network's objects go by in the call log and the log.
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace ads::detail {

// "mobile.banner#2", "mobile.banner(empty)", "mobile.banner#2(stale)": what the call log and the log say.
template <class T>
std::string label(std::string_view kind, const T& handle, bool live) {
    if (handle.empty()) return fmt::format("mobile.{}(empty)", kind);
    if (kind == "rewardedVideo") return live ? "mobile.rewardedVideo" : "mobile.rewardedVideo(stale)";
    return fmt::format("mobile.{}#{}{}", kind, handle.serial(), live ? "" : "(stale)");
}

}  // namespace ads::detail
