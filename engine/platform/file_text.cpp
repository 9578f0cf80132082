/*
 * Reads a whole file into memory under a byte cap and turns what goes wrong into a status and a
 * phrase. readFileText judges the kind of file by path, opens it, judges it again through the
 * descriptor and then reads to the end. The small helpers build the results that carry an error
 * and no text. The last two functions help callers that parse the text: one locates a NUL byte,
 * the other trims a parser's message.
 */
#include "engine/platform/file_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace eng {

namespace {

// Directories are left out because they have a status of their own.
bool isSpecial(mode_t mode) { return !S_ISREG(mode) && !S_ISDIR(mode); }

FileText failure(FileText::Status status, std::string error) {
    FileText r;
    r.status = status;
    r.error = std::move(error);
    return r;
}

FileText fromErrno(int err) {
    const auto status = err == ENOENT    ? FileText::Status::Missing
                        : err == ENOTDIR ? FileText::Status::NotADirectory
                        : err == EISDIR  ? FileText::Status::Directory
                                         : FileText::Status::Failed;
    return failure(status, std::strerror(err));
}

FileText specialFile(mode_t mode) {
    return failure(FileText::Status::Special, fmt::format("is {}, not a regular file", fileKindName(mode)));
}

}  // namespace

std::string_view fileKindName(unsigned mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISREG(mode)) return "a regular file";
    return "not a regular file";
}

std::string sizeText(std::size_t bytes) {
    // Only whole multiples become MiB: 16777216 gives "16 MiB", while 1572864 stays "1572864
    // bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return fmt::format("{} MiB", bytes >> 20);
    return fmt::format("{} bytes", bytes);
}

FileText readFileText(const std::filesystem::path& path, std::size_t maxBytes, SpecialFiles special) {
    // Looked at before it is opened: opening a FIFO for reading waits for a writer.
    struct stat st {};
    if (special == SpecialFiles::Refuse) {
        if (::stat(path.c_str(), &st) != 0) return fromErrno(errno);
        if (isSpecial(st.st_mode)) return specialFile(st.st_mode);
    }
    // Non-blocking for the game's own files, in case one was swapped for a FIFO since the look.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | (special == SpecialFiles::Refuse ? O_NONBLOCK : 0);
    const int fd = ::open(path.c_str(), flags);
    if (fd < 0) return fromErrno(errno);
    FileText r;
    // fstat describes the file actually opened, whatever the path names by now.
    if (::fstat(fd, &st) != 0) {
        r = fromErrno(errno);
    } else if (special == SpecialFiles::Refuse && isSpecial(st.st_mode)) {
        r = specialFile(st.st_mode);
    } else if (S_ISDIR(st.st_mode)) {
        // Opening a directory read-only succeeds, so its error code is supplied by hand.
        r = fromErrno(EISDIR);
    } else if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        r = failure(FileText::Status::TooLarge, "is larger than " + sizeText(maxBytes));
    } else {
        // The size is only a hint (a pipe has none, a file may grow): read up to one byte past the cap.
        std::string& text = r.text;
        // The extra byte leaves room for the read that meets the end: a 100-byte file gets 101
        // bytes, read as 100 and then 0. It also keeps the buffer from starting at size 0, which
        // doubling could not grow.
        text.resize(S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 4096);
        std::size_t got = 0;
        for (;;) {
            // Here got is at most maxBytes, so the buffer really grows and read is not asked for 0
            // bytes, which would look like the end. With a cap of 10000, a pipe's buffer goes
            // 4096, 8192, 10001.
            if (got == text.size()) text.resize(std::min(text.size() * 2, maxBytes + 1));
            const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
            if (n < 0) {
                if (errno == EINTR) continue;
                r = fromErrno(errno);
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
            // A file of exactly maxBytes passes; the one byte beyond it proves the file too large.
            if (got > maxBytes) {
                r = failure(FileText::Status::TooLarge, "is larger than " + sizeText(maxBytes));
                break;
            }
        }
        // Cuts the unused tail. After a failure r was replaced, so text, a reference into it, is
        // empty and must not be padded with NUL bytes.
        if (r.ok()) text.resize(got);
    }
    ::close(fd);
    return r;
}

std::optional<std::string> nulByteError(std::string_view text) {
    const std::size_t at = text.find('\0');
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < at; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return fmt::format("a NUL byte at line {}, column {}", line, at - lineStart + 1);
}

std::string jsonErrorText(std::string_view what) {
    // Only a leading tag is cut, up to and including the first "] "; other messages pass
    // unchanged.
    if (const auto close = what.find("] "); what.starts_with("[json.") && close != std::string_view::npos)
        what.remove_prefix(close + 2);
    return what.empty() ? std::string("the parser gave no reason") : std::string(what);
}

}  // namespace eng
