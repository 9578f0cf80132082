/*
 * Stores each line in the slot given by its sequence number modulo the capacity, so new lines
 * overwrite the oldest, then prints it to the stream its level calls for. A capacity of 0 becomes
 * 1 to keep that modulo defined.
 */
#include "engine/base/log.hpp"

namespace eng {

Log::Log(std::size_t capacity) : ring_(capacity == 0 ? 1 : capacity) {}

void Log::write(LogLevel level, std::string_view text) {
    LogLine& slot = ring_[next_ % ring_.size()];
    slot.seq = next_++;
    slot.level = level;
    slot.text.assign(text.data(), text.size());
    if (level == LogLevel::Error) ++errors_;
    std::FILE* out = level == LogLevel::Error ? errorEcho_ : (level == LogLevel::Info || verbose_ ? echo_ : nullptr);
    if (out != nullptr) {
        if (level == LogLevel::Error) std::fputs("error: ", out);
        std::fwrite(text.data(), 1, text.size(), out);
        std::fputc('\n', out);
    }
}

std::vector<LogLine> Log::since(std::uint64_t from) const {
    std::vector<LogLine> out;
    // With 4096 slots and next_ at 5000, the oldest line left is 904; an earlier start is moved up
    // to it, and one at or past next_ returns nothing.
    const std::uint64_t oldest = next_ > ring_.size() ? next_ - ring_.size() : 0;
    for (std::uint64_t s = from < oldest ? oldest : from; s < next_; ++s) out.push_back(ring_[s % ring_.size()]);
    return out;
}

std::string Log::render(const LogLine& line) {
    return line.level == LogLevel::Error ? "error: " + line.text : line.text;
}

}  // namespace eng
