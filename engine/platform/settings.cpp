#include "engine/platform/settings.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/file_text.hpp"
#include "engine/text/text.hpp"

namespace eng {

namespace fs = std::filesystem;

namespace {

// A settings file holds a handful of integers; anything this big is not one of ours.
constexpr std::size_t kMaxFileBytes = 1 << 20;
// Nor is anything nested this deep. The JSON writer recurses, so a value nested a few hundred thousand
// levels deep (well within 1 MiB) would overflow the stack when it is logged or written back.
constexpr int kMaxNesting = 64;

std::string quotePath(const fs::path& p) { return quoteForLog(p.native(), 400); }

std::string errnoText(int err) { return std::strerror(err); }

bool isDirectory(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool makeDirectories(const fs::path& p, std::string& why) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        why = quotePath(p) + " exists and is not a directory";
        return false;
    }
    // ENOTDIR: some parent is not a directory; the walk up finds and names it.
    if (errno != ENOENT && errno != ENOTDIR) {
        why = quotePath(p) + ": " + errnoText(errno);
        return false;
    }
    const fs::path parent = p.parent_path();
    if (!parent.empty() && parent != p && !makeDirectories(parent, why)) return false;
    if (::mkdir(p.c_str(), 0700) == 0) return true;
    const int err = errno;
    if (err == EEXIST && isDirectory(p)) return true;  // made meanwhile, or p ends in a slash
    why = "cannot create " + quotePath(p) + ": " + errnoText(err);
    return false;
}

bool isAbsoluteValue(const char* value) { return value != nullptr && value[0] == '/'; }

// Writes all of data to fd, through short writes and interruptions.
bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The JSON text of a value, short enough for a log line.
std::string valueForLog(const nlohmann::json& v) {
    std::string text = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > 60) text = text.substr(0, std::string_view(firstCodePoints(text, 57)).size()) + "...";
    return text;
}

// The prefix of the temporary files a write makes: <file>.tmp-<pid>-XXXXXX.
std::string temporaryPrefix() { return std::string(SettingsStore::kFileName) + ".tmp-"; }

}  // namespace

// ---- Data directory -------------------------------------------------------------------------------------

DataDirResult resolveDataDir(const char* xdgDataHome, const char* home) {
    DataDirResult r;
    if (isAbsoluteValue(xdgDataHome)) {
        r.path = fs::path(xdgDataHome) / "haulroad";
    } else if (isAbsoluteValue(home)) {
        r.path = fs::path(home) / ".local" / "share" / "haulroad";
    } else {
        r.error = "no data directory: neither XDG_DATA_HOME nor HOME is an absolute path";
    }
    return r;
}

DataDirResult ensureDirectory(const fs::path& dir) {
    DataDirResult r;
    r.path = dir;
    if (dir.empty()) {
        r.error = "no data directory was given";
        return r;
    }
    std::string why;
    if (!makeDirectories(dir, why)) r.error = "cannot make the data directory " + quotePath(dir) + ": " + why;
    return r;
}

DataDirResult defaultDataDir() {
    const char* home = std::getenv("HOME");
    std::string fromPasswd;
    if (!isAbsoluteValue(home)) {
        // No usable HOME (a service or a stripped environment): the account's home directory.
        struct passwd pw {};
        struct passwd* found = nullptr;
        std::vector<char> buf(16384);
        if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
            isAbsoluteValue(found->pw_dir)) {
            fromPasswd = found->pw_dir;
            home = fromPasswd.c_str();
        }
    }
    DataDirResult r = resolveDataDir(std::getenv("XDG_DATA_HOME"), home);
    if (!r.ok()) return r;
    return ensureDirectory(r.path);
}

// ---- Store ----------------------------------------------------------------------------------------------

SettingsStore::SettingsStore(fs::path dir, Log& log)
    : dir_(std::move(dir)), file_(dir_ / std::string(kFileName)), log_(log) {
    removeStaleTemporaries();
    load();
}

bool SettingsStore::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::int32_t SettingsStore::getInt(std::string_view key, std::int32_t defaultValue) const {
    const auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void SettingsStore::load() {
    std::string problem;
    const FileText file = readFileText(file_, kMaxFileBytes, SpecialFiles::Refuse);
    switch (file.status) {
        case FileText::Status::Ok:
            break;
        case FileText::Status::Missing:
            return;  // a fresh install
        case FileText::Status::NotADirectory:
            // Nothing to keep aside: the directory itself is wrong. Writes will say so again.
            log_.errorf("cannot read the settings in {}: it is not a directory; settings start empty",
                        quotePath(dir_));
            return;
        case FileText::Status::Special:
            // Put there by someone on purpose (a link to /dev/null stops saving), or by mistake: either way
            // it is not ours to move or replace. Writes refuse while it is there (see writeFile).
            log_.errorf("settings file {} {}: it is left as it is; settings start empty and are not saved "
                        "while it is there",
                        quotePath(file_), file.error);
            return;
        case FileText::Status::Directory:
            problem = "it is a directory, not a regular file";
            break;
        case FileText::Status::TooLarge:
            problem = "it " + file.error;
            break;
        case FileText::Status::Failed:
            problem = file.error;
            break;
    }

    nlohmann::json doc;
    if (problem.empty()) {
        if (const auto nul = nulByteError(file.text)) {
            problem = "it holds " + *nul;
        } else {
            try {
                bool tooDeep = false;
                doc = nlohmann::json::parse(file.text,
                                            [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                                                tooDeep = tooDeep || depth > kMaxNesting;
                                                return true;
                                            });
                if (tooDeep) {
                    problem = "it nests deeper than " + std::to_string(kMaxNesting) + " levels";
                } else if (!doc.is_object()) {
                    problem = "it does not hold a JSON object of settings";
                }
            } catch (const nlohmann::json::exception& e) {
                problem = jsonErrorText(e.what());
            }
        }
    }

    if (!problem.empty()) {
        std::string aside;
        if (moveAside(aside)) {
            log_.errorf("settings file {} cannot be used: {}; kept aside as {}; settings start empty",
                        quotePath(file_), problem, quotePath(aside));
        } else {
            log_.errorf("settings file {} cannot be used: {}; it could not be kept aside ({}); settings start "
                        "empty and are not saved until it can be",
                        quotePath(file_), problem, aside);
        }
        return;
    }

    for (const auto& [key, value] : doc.items()) {
        bool ok = false;
        std::int64_t v = 0;
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            ok = u <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
            v = static_cast<std::int64_t>(u);
        } else if (value.is_number_integer()) {
            v = value.get<std::int64_t>();
            ok = v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
        }
        if (ok) {
            values_.insert_or_assign(key, static_cast<std::int32_t>(v));
        } else {
            unreadable_.insert_or_assign(key, value.dump());
            log_.errorf("settings file {}: the value of {} is {}, which is not a 32-bit integer; read as absent",
                        quotePath(file_), quoteForLog(key, 80), valueForLog(value));
        }
    }
}

// On success, result is the side name; on failure, what went wrong. The file is renamed, never copied or
// deleted, and never over an earlier side file.
bool SettingsStore::moveAside(std::string& result) {
    int lastErr = 0;
    for (int n = 1; n <= 1000; ++n) {
        std::string side = file_.native() + ".corrupt";
        if (n > 1) {
            side += '-';  // appended in two steps: g++ 12 warns falsely about "-" + to_string
            side += std::to_string(n);
        }
#ifdef RENAME_NOREPLACE
        int rc = ::renameat2(AT_FDCWD, file_.c_str(), AT_FDCWD, side.c_str(), RENAME_NOREPLACE);
#else
        int rc = -1;  // a C library without no-replace renames (WebAssembly's)
        errno = ENOSYS;
#endif
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // A file system without no-replace renames: check first (nothing else writes here).
            struct stat st {};
            if (::lstat(side.c_str(), &st) == 0) {
                errno = EEXIST;
            } else {
                rc = ::rename(file_.c_str(), side.c_str());
            }
        }
        if (rc == 0) {
            asidePending_ = false;
            result = side;
            return true;
        }
        lastErr = errno;
        if (lastErr != EEXIST) break;
    }
    asidePending_ = true;
    result = lastErr == EEXIST ? "every side name is taken" : errnoText(lastErr);
    return false;
}

// A write killed between creating its temporary file and renaming it leaves the temporary behind; the
// name carries the writer's process id, so one whose writer is gone can be removed safely.
void SettingsStore::removeStaleTemporaries() {
    DIR* d = ::opendir(dir_.c_str());
    if (d == nullptr) return;
    const std::string prefix = temporaryPrefix();
    std::vector<std::string> stale;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view name = e->d_name;
        if (!name.starts_with(prefix)) continue;
        std::string_view rest = name.substr(prefix.size());
        const auto dash = rest.find('-');
        const ParsedInt pid = parseInt32(rest.substr(0, dash));
        if (dash == std::string_view::npos || !pid.ok || pid.value <= 0 || pid.value == ::getpid()) continue;
        if (::kill(pid.value, 0) != 0 && errno == ESRCH) stale.emplace_back(name);
    }
    ::closedir(d);
    for (const std::string& name : stale) ::unlink((dir_ / name).c_str());
}

bool SettingsStore::setInt(std::string_view key, std::int32_t value) {
    if (!isValidUtf8(key)) {
        log_.errorf("settings key {} is not valid UTF-8 text; not stored", quoteForLog(key, 80));
        return false;
    }
    values_.insert_or_assign(std::string(key), value);
    if (const auto it = unreadable_.find(key); it != unreadable_.end()) unreadable_.erase(it);

    std::string why;
    bool ok = true;
    if (asidePending_) {
        std::string aside;
        ok = moveAside(aside);
        if (ok) {
            log_.infof("unreadable settings file kept aside as {}", quotePath(aside));
        } else {
            why = "the unreadable file there could not be kept aside (" + aside + ")";
        }
    }
    ok = ok && writeFile(why);

    if (ok && failing_) log_.infof("settings saved to {} again", quotePath(file_));
    if (!ok && !failing_) {
        log_.errorf("cannot save settings to {}: {}; the values are kept for this run and saved at the next "
                    "change",
                    quotePath(file_), why);
    }
    failing_ = !ok;
    return ok;
}

bool SettingsStore::writeFile(std::string& why) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) doc[key] = value;
    for (const auto& [key, raw] : unreadable_) doc[key] = nlohmann::json::parse(raw, nullptr, false);
    const std::string text = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    if (const DataDirResult made = ensureDirectory(dir_); !made.ok()) {
        why = made.error;
        return false;
    }
    // The rename below would replace a FIFO or a device (or a link to one) that someone put in the file's
    // place; it is left alone instead, and the values wait for it to go.
    if (struct stat st {}; ::stat(file_.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        why = fmt::format("it is {}, not a regular file, and is left as it is", fileKindName(st.st_mode));
        return false;
    }

    std::string tmp = (dir_ / temporaryPrefix()).native() + std::to_string(::getpid()) + "-XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        why = "cannot create a temporary file in " + quotePath(dir_) + ": " + errnoText(errno);
        return false;
    }
    const auto failWith = [&](const std::string& what, int err) {
        why = what + ": " + errnoText(err);
        ::unlink(tmp.c_str());  // our own temporary; the real file is untouched
        return false;
    };
    if (!writeAll(fd, text)) {
        const int err = errno;
        ::close(fd);
        return failWith("cannot write " + quotePath(tmp), err);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return failWith("cannot flush " + quotePath(tmp) + " to disk", err);
    }
    if (::close(fd) != 0) return failWith("cannot close " + quotePath(tmp), errno);
    if (::rename(tmp.c_str(), file_.c_str()) != 0) {
        return failWith("cannot rename " + quotePath(tmp) + " to " + quotePath(file_), errno);
    }

    // The rename is durable only once the directory is on disk too.
    const int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        why = "cannot open " + quotePath(dir_) + " to flush it: " + errnoText(errno);
        return false;
    }
    const int rc = ::fsync(dfd);
    const int err = errno;
    ::close(dfd);
    if (rc != 0 && err != EINVAL) {  // EINVAL: a file system that cannot sync directories
        why = "cannot flush " + quotePath(dir_) + " to disk: " + errnoText(err);
        return false;
    }
    return true;
}

}  // namespace eng
