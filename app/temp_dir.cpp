/*
 * Ties a uniquely named folder to an object's lifetime, with an empty path_ as the mark of
 * failure.
 */
#include "app/temp_dir.hpp"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace hr {

TempDir::TempDir(std::string_view prefix) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / std::string(prefix)).string() + "XXXXXX";
    // mkdtemp writes the chosen name over the X's in pattern itself, so path_ can be taken from it
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        error_ = "cannot make a temporary folder like '" + pattern + "': " + std::strerror(errno);
        return;
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);  // the run is over; a folder that will not go is left, harmlessly
}

std::string givenOrFreshDir(const std::string& given, std::string_view prefix, std::optional<TempDir>& own,
                            std::string& error) {
    // A given folder leaves own empty, so nothing here removes it later.
    if (!given.empty()) return given;
    own.emplace(prefix);
    error = own->error();
    return own->path().string();
}

}  // namespace hr
