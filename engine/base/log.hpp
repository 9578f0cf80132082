#pragma once
// The debug log: plain text lines, errors marked, kept in a bounded ring that tests and snapshots read.
// Cheap enough for a line every frame: a line reuses the storage of the one it overwrites, and the echo
// (runs print the log) goes through stdio's buffer without a flush per line.
//
// What is printed as it comes: error lines to their own stream (standard error), always; info lines to
// the echo; chatter (a line a frame, start-up readings) only when verbose. Chatter is kept and read
// back exactly as info is: snapshots and tests see no difference.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace eng {

enum class LogLevel : std::uint8_t { Info, Error, Chatter };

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
    void chatter(std::string_view text) { write(LogLevel::Chatter, text); }
    template <class... A>
    void infof(fmt::format_string<A...> f, A&&... a) {
        format(LogLevel::Info, f, std::forward<A>(a)...);
    }
    template <class... A>
    void chatterf(fmt::format_string<A...> f, A&&... a) {
        format(LogLevel::Chatter, f, std::forward<A>(a)...);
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

    // Info lines (and chatter, when verbose) are also printed to this stream as they come, error lines
    // to errors (nullptr: not printed).
    void setEcho(std::FILE* out) { echo_ = out; }
    void setErrorEcho(std::FILE* errors) { errorEcho_ = errors; }
    void setVerbose(bool on) { verbose_ = on; }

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
    std::FILE* errorEcho_ = nullptr;
    bool verbose_ = false;
    std::string scratch_;
};

}  // namespace eng
