#pragma once
// The debug log: plain text lines, errors marked, kept in a bounded ring that tests and snapshots read.
// Cheap enough for a line every frame: a line reuses the storage of the one it overwrites, and the echo
// (headless runs print the log) goes through stdio's buffer without a flush per line.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace eng {

enum class LogLevel : std::uint8_t { Info, Error };

struct LogLine {
    std::uint64_t seq = 0;
    LogLevel level = LogLevel::Info;
    std::string text;
};

class Log {
public:
    explicit Log(std::size_t capacity = 4096);

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    template <class... A>
    void infof(fmt::format_string<A...> f, A&&... a) {
        format(LogLevel::Info, f, std::forward<A>(a)...);
    }
    template <class... A>
    void errorf(fmt::format_string<A...> f, A&&... a) {
        format(LogLevel::Error, f, std::forward<A>(a)...);
    }

    void write(LogLevel level, std::string_view text);

    // The sequence number the next line will get; pass it to since() later to read what came after.
    std::uint64_t nextSeq() const { return next_; }
    // Lines with seq >= from that are still in the ring, oldest first.
    std::vector<LogLine> since(std::uint64_t from) const;
    // Number of error lines ever written (not bounded by the ring).
    std::uint64_t errorCount() const { return errors_; }
    std::size_t capacity() const { return ring_.size(); }

    // Lines are also printed to this stream as they come (nullptr: not printed).
    void setEcho(std::FILE* out) { echo_ = out; }

    // "error: " before an error line, nothing before an info line: how the log prints a line.
    static std::string render(const LogLine& line);

private:
    template <class... A>
    void format(LogLevel level, fmt::format_string<A...> f, A&&... a) {
        scratch_.clear();
        fmt::format_to(std::back_inserter(scratch_), f, std::forward<A>(a)...);
        write(level, scratch_);
    }

    std::vector<LogLine> ring_;
    std::uint64_t next_ = 0;
    std::uint64_t errors_ = 0;
    std::FILE* echo_ = nullptr;
    std::string scratch_;
};

}  // namespace eng
