/*
 * Checks web links and hands the accepted ones to a launcher, which either records them or starts
 * a program with the link as an argument. openLink is the common entry: it runs checkWebLink, logs
 * a refusal, and calls the virtual launch once the link is accepted. SystemLinkOpener launches
 * through a replaceable spawn function, by default spawnDetached, which reports a failed start as
 * an errno value and leaves waiting for the child to a thread.
 */
#include "engine/platform/links.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/text/text.hpp"

extern char** environ;

namespace eng {

namespace {

// Only text is folded to lower case, so prefix must be given in lower case.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && toLowerAscii(text.substr(0, prefix.size())) == prefix;
}

bool allDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

LinkCheck refuse(std::string reason) { return {false, std::move(reason)}; }

}  // namespace

LinkCheck checkWebLink(std::string_view url) {
    if (url.empty()) return refuse("the link is empty");
    if (!isValidUtf8(url)) return refuse("the link is not valid UTF-8 text");
    for (std::size_t i = 0; i < url.size();) {
        const Utf8Char c = utf8At(url, i);
        // Compares code points, not bytes: 0x89 is a control character as a code point, but also
        // the second byte of "É" (C3 89), which must pass.
        if (c.codePoint < 0x20 || c.codePoint == 0x7F || (c.codePoint >= 0x80 && c.codePoint <= 0x9F))
            return refuse("the link holds a control character");
        if (isUnicodeWhiteSpace(c.codePoint)) return refuse("the link holds white space");
        i += c.length;
    }

    std::string_view rest;
    if (startsWithNoCase(url, "http://")) {
        rest = url.substr(7);
    } else if (startsWithNoCase(url, "https://")) {
        rest = url.substr(8);
    } else {
        return refuse("only http:// and https:// links are opened");
    }

    // authority = [userinfo@]host[:port], up to the path, query or fragment.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Dropping the user part first keeps its colon from being taken for the port's:
    // "user:pw@host:80" becomes "host:80". The last '@' counts, so whatever stands before it
    // cannot pass for the host.
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    std::string_view host;
    std::string_view port;
    bool hasPort = false;
    // Handled apart because the address itself holds colons: "[::1]:8080" gives host "::1" and
    // port "8080".
    if (authority.starts_with('[')) {  // an IPv6 literal
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return refuse("the link's IPv6 host has no closing ']'");
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return refuse("the link has text after its IPv6 host");
            hasPort = true;
            port = after.substr(1);
        }
    } else {
        const auto colon = authority.find(':');
        // Without a colon, npos makes substr take the whole authority.
        host = authority.substr(0, colon);
        if (colon != std::string_view::npos) {
            hasPort = true;
            port = authority.substr(colon + 1);
        }
    }
    if (host.empty()) return refuse("the link has no host");
    if (hasPort && !allDigits(port)) return refuse("the link's port is not a number");
    return {true, {}};
}

bool LinkOpener::openLink(std::string_view url) {
    const LinkCheck check = checkWebLink(url);
    if (!check.ok) {
        log_.errorf("refused to open the link {}: {}", quoteForLog(url), check.reason);
        return false;
    }
    return launch(std::string(url));
}

bool RecordingLinkOpener::launch(const std::string& url) {
    opened_.push_back(url);
    return true;
}

int spawnDetached(const std::string& program, const std::vector<std::string>& argv) {
    // The pointers borrow the strings in argv, which outlive the spawn call; the list must end
    // with a null pointer.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    if (int rc = posix_spawn_file_actions_init(&actions); rc != 0) return rc;
    if (int rc = posix_spawnattr_init(&attr); rc != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return rc;
    }

    // From here the first error stays in rc and skips the later calls, yet still reaches the two
    // destroy calls below.
    int rc = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Ignored signals stay ignored across exec, and the signal mask is inherited too. Without this
    // reset, a SIGPIPE ignored here would stay ignored in the child.
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGUSR1, SIGUSR2}) sigaddset(&defaults, s);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    if (rc == 0) rc = posix_spawnattr_setsigmask(&attr, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &defaults);
    // The mask, the default signals and the new session take effect only through these flags.
    if (rc == 0) rc = posix_spawnattr_setflags(&attr, flags);

    pid_t pid = -1;
    // The error comes back as the return value, not in errno.
    if (rc == 0) rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return rc;

    try {
        // pid is captured by value because the thread outlives this call. It waits for this one
        // child, so other children's exit statuses are left alone, and tries again when a signal
        // interrupts it.
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the opener still runs and is reaped when we exit.
    }
    return 0;
}

SystemLinkOpener::SystemLinkOpener(Log& log, std::string program, SpawnFunction spawn)
    : LinkOpener(log), program_(std::move(program)), spawn_(std::move(spawn)) {}

bool SystemLinkOpener::launch(const std::string& url) {
    const int err = spawn_(program_, {program_, url});
    if (err != 0) {
        log().errorf("could not open the link {}: cannot start {}: {}", quoteForLog(url), quoteForLog(program_),
                     std::strerror(err));
        return false;
    }
    return true;
}

}  // namespace eng
