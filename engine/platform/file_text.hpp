#pragma once
// Reading the game's small text files whole (level files, the settings, the configuration, scenarios), and
// saying plainly what is wrong with one that cannot be used.
//
// A read stops at a cap, so /dev/zero or a huge file ends in an error instead of eating memory; and a FIFO,
// a socket or a device where a file of the game's own belongs is refused without being opened for reading,
// which would block for ever (a FIFO) or read without end (a device).
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct FileText {
    enum class Status {
        Ok,
        Missing,        // no such file (ENOENT)
        NotADirectory,  // a component of the path is not a directory (ENOTDIR)
        Special,        // a FIFO, a socket or a device, refused unread (only with SpecialFiles::Refuse)
        Directory,      // a directory
        TooLarge,       // more than the cap
        Failed,         // any other failure to open or read
    };
    Status status = Status::Ok;
    std::string text;
    // Why it could not be read, as a phrase to follow a file name: "No such file or directory",
    // "is a FIFO, not a regular file", "is larger than 1 MiB". Empty when the read worked.
    std::string error;
    bool ok() const { return status == Status::Ok; }
};

enum class SpecialFiles {
    Refuse,  // the game's own files: a FIFO there is a fault, not a source
    Read,    // a file named on the command line: a pipe (`--config <(...)`) is read like any file
};

// Reads the whole file at path, at most maxBytes of it.
FileText readFileText(const std::filesystem::path& path, std::size_t maxBytes, SpecialFiles special);

// "a FIFO", "a socket", "a character device", "a block device", "a directory" or "a regular file": the kind
// of file a stat mode describes, for messages.
std::string_view fileKindName(unsigned mode);

// The cap as a message says it: "1 MiB", "16 MiB", "512 bytes".
std::string sizeText(std::size_t bytes);

// JSON text holds no NUL byte, but the parser takes one for the end of the text and silently drops what
// follows it. Where the first one is ("a NUL byte at line 2, column 5"), or nothing when there is none.
std::optional<std::string> nulByteError(std::string_view text);

// A JSON parser's message (its exception's what()) without the library's tag
// ("[json.exception.parse_error.101] "): the file's name, given by the caller, already says what failed.
std::string jsonErrorText(std::string_view what);

}  // namespace eng
