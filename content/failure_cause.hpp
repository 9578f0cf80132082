#pragma once
// What failed a level, as the level-fail panel's reason says it, for the replay of its last seconds.
#include <cstdint>
#include <string_view>

namespace content {

enum class FailureCause : std::uint8_t { None, Ground, Water, Mine, Stone, Time, Cargo };

// The cause a level-fail reason names, or None for any other text.
FailureCause causeOfReason(std::string_view reason);
// The tag-like word a snapshot or a log line uses for a cause ("ground", "water", "mine", ...).
const char* causeName(FailureCause c);

}  // namespace content
