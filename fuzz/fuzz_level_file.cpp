// Level files: any text either loads as a level whose every placement lies on its route, or is refused with
// one LevelFileError that names the file. Nothing else may come out: no other exception, crash, leak or
// undefined behaviour.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>

#include "content/level_file.hpp"
#include "fuzz/fuzz_check.hpp"

namespace {

using hr::fuzz::check;

// Takes only a level the parser accepted, and aborts through check at the first promise it breaks.
void checkLoaded(const content::LevelFile& f) {
    const float len = f.route.length();
    check(f.level >= 1 && f.level <= 10, "accepted a level number outside 1 to 10");
    check(f.points.size() >= 2 && f.points.size() <= 400, "accepted a route with a bad number of points");
    // Settled before onRoute measures anything against len.
    check(std::isfinite(len) && len > 0, "accepted a route without a finite length");
    check(f.width >= 6 && f.width <= 20, "accepted a road width outside 6 to 20");
    const auto onRoute = [&](float d) { return std::isfinite(d) && d >= 0 && d <= len; };
    for (const auto* list : {&f.coins, &f.checkpoints, &f.timers, &f.stones, &f.mines})
        check(list->size() <= content::LevelFile::kMaxPlacements, "accepted more placements of a kind than the cap");
    for (const auto* list : {&f.coins, &f.checkpoints, &f.timers, &f.stones, &f.mines})
        for (const content::Placement& p : *list)
            check(onRoute(p.at) && std::fabs(p.offset) <= f.width * 0.5f,
                  "accepted a placement off the road");
    // Strictly from < to, so an empty span fails too; whether spans overlap is not checked.
    for (const auto* list : {&f.lanes, &f.bridges})
        for (const content::Span& s : *list)
            check(onRoute(s.from) && onRoute(s.to) && s.from < s.to, "accepted a bad span");
    // The sum is tested rather than g alone, so a gate that lies on the route still fails when
    // kGateBarrierAhead carries it past the end.
    for (float g : f.gates)
        check(onRoute(g + content::LevelFile::kGateBarrierAhead), "accepted a gate past the end");
    // Being on the route is not enough: a spawn at 2.5 fails, one at 3 passes.
    check(onRoute(f.spawn) && f.spawn >= 3, "accepted a spawn point off the route, or with the truck's back off it");
    // The lead before the finish may not reach back past the spawn, and half of kFinishLength must
    // still fit between the finish and the route's end.
    check(f.finish - content::LevelFile::kFinishLead >= f.spawn &&
              onRoute(f.finish + content::LevelFile::kFinishLength * 0.5f),
          "accepted a finish zone off the route");
    check(f.cargoCount >= 1 && f.cargoCount <= 6, "accepted a cargo count outside 1 to 6");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built with an explicit size, so NUL bytes inside the input survive for the check after
    // parsing.
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        // A failed check aborts instead of throwing, so the handlers below cannot swallow it.
        checkLoaded(content::parseLevelFile(text, "fuzz.json", 0));
        check(text.find('\0') == std::string::npos, "accepted a text holding a NUL byte");
    } catch (const content::LevelFileError& e) {
        const std::string_view message = e.what();
        // The prefix is 11 characters long, so a longer message is one that says something after
        // the file's name.
        check(message.starts_with("fuzz.json: ") && message.size() > 11,
              "a refusal that does not name the file", message);
        // The tag would come first; the text quoted after it may hold anything, "[json." included.
        check(!message.starts_with("fuzz.json: not valid JSON: [json."), "a refusal with the JSON library's tag",
              message);
    } catch (const std::exception& e) {
        // typeid gives the type actually thrown, not std::exception, so the report tells which one
        // got out.
        hr::fuzz::broken("an exception other than LevelFileError",
                         std::string(typeid(e).name()) + ": " + e.what());
    }
    // Accepted and properly refused inputs both end here; neither is a finding.
    return 0;
}
