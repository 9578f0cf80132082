#pragma once
// A fresh private folder for one run's files (a scenario's or the monkey's settings), made under the
// system's temporary directory ($TMPDIR, else /tmp) and removed with everything in it when the object goes,
// so that runs never share a folder nor leave one behind.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace hr {

class TempDir {
public:
    // Makes <tmp>/<prefix>XXXXXX (mode 0700). On failure path() is empty and error() says why.
    explicit TempDir(std::string_view prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    const std::string& error() const { return error_; }
    bool ok() const { return !path_.empty(); }

private:
    std::filesystem::path path_;
    std::string error_;
};

// The data directory a run was given, or when none was, a fresh TempDir held in `own`. Empty, with the
// reason in error, when the folder could not be made.
std::string givenOrFreshDir(const std::string& given, std::string_view prefix, std::optional<TempDir>& own,
                            std::string& error);

}  // namespace hr
