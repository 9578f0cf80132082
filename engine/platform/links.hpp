#pragma once
// Opening a web link in the user's browser.
//
// Only http and https links are opened: the address comes from a configuration file, and a file:, a
// javascript: or a command-looking text must never reach the system. The link is handed to the system
// opener as one argument of a spawned process, never through a shell. Headless runs and tests use the
// recording opener instead, which keeps the links it was asked to open.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.hpp"

namespace eng {

// Whether a text may be opened as a web link, and if not, why.
struct LinkCheck {
    bool ok = false;
    std::string reason;  // empty when ok
};

// An absolute http:// or https:// URL (scheme in any case) with a host, an optional numeric port, and no
// space, control character or other Unicode white space anywhere; well-formed UTF-8.
LinkCheck checkWebLink(std::string_view url);

// Opens links; the base class checks every link, the implementations only launch accepted ones. The log
// must outlive the opener.
class LinkOpener {
public:
    explicit LinkOpener(Log& log) : log_(log) {}
    virtual ~LinkOpener() = default;
    LinkOpener(const LinkOpener&) = delete;
    LinkOpener& operator=(const LinkOpener&) = delete;

    // Opens url when checkWebLink accepts it; otherwise refuses it with an error line in the log. Returns
    // whether the link was handed on (for the system opener: whether the opener process was started).
    bool openLink(std::string_view url);

protected:
    // Called with accepted links only. Reports its own failures in log().
    virtual bool launch(const std::string& url) = 0;
    Log& log() { return log_; }

private:
    Log& log_;
};

// Keeps the accepted links in order instead of opening them.
class RecordingLinkOpener final : public LinkOpener {
public:
    using LinkOpener::LinkOpener;
    const std::vector<std::string>& opened() const { return opened_; }
    void clear() { opened_.clear(); }

protected:
    bool launch(const std::string& url) override;

private:
    std::vector<std::string> opened_;
};

// Starts a program without a shell. argv[0] is the program's name as given; returns 0 when the process was
// started, else an errno value.
using SpawnFunction = std::function<int(const std::string& program, const std::vector<std::string>& argv)>;

// posix_spawnp (the program is looked up in PATH unless it holds a '/'): standard input from /dev/null, no
// descriptors of ours beyond the standard three, default signal handling, its own session so that the
// terminal's Ctrl-C does not reach the browser. The child is reaped by a small detached thread, so no zombie
// is left and the caller never waits for the browser.
int spawnDetached(const std::string& program, const std::vector<std::string>& argv);

// Hands each accepted link to the system opener: program (xdg-open by default) with the link as its only
// argument.
class SystemLinkOpener final : public LinkOpener {
public:
    explicit SystemLinkOpener(Log& log, std::string program = "xdg-open", SpawnFunction spawn = spawnDetached);

protected:
    bool launch(const std::string& url) override;

private:
    std::string program_;
    SpawnFunction spawn_;
};

}  // namespace eng
