/*
 * Reads the Linux link /proc/self/exe and returns its parent folder, turning a failed read into an
 * empty path.
 */
#include "engine/platform/executable.hpp"

#include <system_error>

namespace eng {

std::filesystem::path executableDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path();
}

}  // namespace eng
