#pragma once
// Application services the scripts call: open a web link, network reachability. The app wires them
// to the system (links go to the desktop's opener, http and https only, never through a shell);
// headless runs and tests record the calls instead.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/system.hpp"

namespace eng {

class PlatformServices : public System {
public:
    // Hands the address to the opener; false when it was refused. Every call is recorded.
    bool openURL(const std::string& url);
    bool internetReachable() const { return reachable ? reachable() : false; }

    std::function<bool(const std::string&)> opener;  // empty: record only
    std::function<bool()> reachable;                 // empty: not reachable
    const std::vector<std::string>& openedUrls() const { return opened_; }

private:
    std::vector<std::string> opened_;
};

PlatformServices& platform();

}  // namespace eng
