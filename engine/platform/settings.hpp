#pragma once
// The persisted integer settings: text keys, 32-bit values, kept in one small JSON file
// (settings.json, an object of key: integer) in a data directory.
//
// The file is read once, when the store is opened; reads are served from memory. Every write replaces the
// whole file atomically and durably: a temporary file in the same directory is written and fsync'ed, renamed
// over the real file, and the directory is fsync'ed. A crash or kill at any moment leaves either the old
// file or the new one, never a broken or missing one.
//
// Faults are reported in the log and never stop the game:
// - A file that cannot be read or parsed (a NUL byte in it included) is renamed to a side name
//   (settings.json.corrupt, then settings.json.corrupt-2, ...; never deleted) and read as empty.
// - A FIFO, a socket or a device in the file's place (or a link to one) is never opened for reading, moved
//   or replaced: the store starts empty, and writes keep the values in memory while it is there.
// - A stored value that is not a 32-bit integer is read as absent. It stays in the file untouched until its
//   key is written, so nothing stored is lost.
// - A write that fails (a read-only directory, a full disk) keeps the values in memory for the rest of the
//   run and logs once; every later write tries again, and a success after failures says so in the log.
//
// Keys and values are data: a key is any UTF-8 text and never becomes part of a path.
// All calls on the main thread. Two stores opened on the same directory one after the other see each
// other's writes (a second run of the application does exactly that).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/base/log.hpp"

namespace eng {

// A directory found or made for the game's data.
struct DataDirResult {
    std::filesystem::path path;  // the directory; set even on failure, when it could be worked out
    std::string error;           // what went wrong, naming the directory; empty on success
    bool ok() const { return error.empty(); }
};

// Where the data directory is, from the two environment values (nullptr when unset):
// $XDG_DATA_HOME/haulroad when XDG_DATA_HOME is an absolute path, else $HOME/.local/share/haulroad when
// HOME is an absolute path (a relative or empty value counts as unset, as the XDG rules say). Creates nothing.
DataDirResult resolveDataDir(const char* xdgDataHome, const char* home);

// Makes dir and any missing parents (mode 0700, as the XDG rules ask for data directories). An existing
// directory is fine; an existing non-directory, or a failure to create, is an error naming the path.
DataDirResult ensureDirectory(const std::filesystem::path& dir);

// The default data directory from the process environment (HOME falls back to the password database),
// created on demand.
DataDirResult defaultDataDir();

class SettingsStore {
public:
    static constexpr std::string_view kFileName = "settings.json";

    // Opens the store in dir and reads its file; log must outlive the store. A missing directory or file is an empty store; the
    // directory is made (as ensureDirectory does) by the first write.
    SettingsStore(std::filesystem::path dir, Log& log);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool hasKey(std::string_view key) const;
    std::int32_t getInt(std::string_view key, std::int32_t defaultValue) const;

    // Stores value under key and writes the file. Returns whether the file now holds it; when not, the
    // value is still kept for this run (see above). A key that is not valid UTF-8 cannot be written to the
    // file: it is refused with a log line and nothing changes.
    bool setInt(std::string_view key, std::int32_t value);

    // Every readable value, by key (what a snapshot shows).
    const std::map<std::string, std::int32_t, std::less<>>& values() const { return values_; }

    const std::filesystem::path& directory() const { return dir_; }
    const std::filesystem::path& filePath() const { return file_; }
    // False while the values in memory are not all in the file (the last write failed).
    bool saved() const { return !failing_; }

private:
    void load();
    void removeStaleTemporaries();
    bool moveAside(std::string& why);
    // One attempt to put the values on disk; on failure, why says what went wrong.
    bool writeFile(std::string& why);

    std::filesystem::path dir_;
    std::filesystem::path file_;
    Log& log_;
    std::map<std::string, std::int32_t, std::less<>> values_;
    // Entries of the file whose values are not 32-bit integers, as JSON text: written back as they were,
    // so a write never drops what it could not read.
    std::map<std::string, std::string, std::less<>> unreadable_;
    bool failing_ = false;
    // The file at file_ could not be read and is still there: it must be moved aside before a write may
    // replace it.
    bool asidePending_ = false;
};

}  // namespace eng
