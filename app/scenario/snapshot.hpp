#pragma once
// Snapshots: the state of a run as one JSON object, keys in a fixed order and every float rounded to
// kSnapshotDecimals, so the same scenario on the same binary prints the same bytes.
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/application.hpp"

namespace hr::scenario {

using Json = nlohmann::ordered_json;

constexpr int kSnapshotDecimals = 4;

// Adds one field to every snapshot: snapshot[key] = contributor(app).
using Contributor = std::function<Json(eng::Application&)>;
struct NamedContributor {
    std::string key;
    Contributor fn;
};

// The keys the snapshot itself writes, in order; "log" comes last, after the contributors' keys.
const std::vector<std::string>& builtinSnapshotKeys();

// The log lines since the last snapshot, with runs of one line collapsed. Read after every frame, so a
// line is kept even when the log's ring wraps between two snapshots.
class LogTail {
  public:
    // Takes the lines the log has written since the last drain.
    void drain(const eng::Log& log);
    // A new run's log starts again from its first line.
    void restart() { cursor_ = 0; }
    // The lines collected so far, as the snapshot writes them, and forgets them.
    Json take();
    void add(std::string line);

  private:
    std::uint64_t cursor_ = 0;
    std::uint64_t lost_ = 0;
    std::vector<std::pair<std::string, std::uint64_t>> runs_;
};

// Rounds every float in j to kSnapshotDecimals (and -0 to 0), in place.
void roundFloats(Json& j);

// The whole snapshot of the run: built-in fields, then each contributor's field, then the log.
Json takeSnapshot(eng::Application& app, int run, const std::vector<NamedContributor>& contributors,
                  LogTail& log);

}  // namespace hr::scenario
