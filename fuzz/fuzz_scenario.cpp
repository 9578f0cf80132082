// Scenario files, parsed and checked against the game's step table (nothing runs): every line is either a
// step whose values fit its word's grammar, or a reported error naming it; nothing crashes or throws. A step
// that parsed parses the same again from its own text.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>

#include "app/scenario/game_extensions.hpp"
#include "app/scenario/script.hpp"
#include "fuzz/fuzz_check.hpp"

namespace {

using hr::fuzz::check;
using namespace hr::scenario;

void checkStep(const Step& s, const StepTable& table) {
    const StepDef* def = table.find(s.word);
    check(def != nullptr, "a step with an unknown word", s.word);
    // Optional values may be left out, only at the end of the line.
    std::size_t required = 0;
    for (const Arg& a : def->args)
        if (!a.optional) ++required;
    check(s.args.size() >= required && s.args.size() <= def->args.size() && s.values.size() == def->args.size(),
          "a step with the wrong number of values", s.text);
    for (std::size_t i = 0; i < s.args.size(); ++i) {
        const Arg& a = def->args[i];
        check(!s.args[i].empty(), "a step with an empty value", s.text);
        if (a.kind == Arg::Kind::Integer || a.kind == Arg::Kind::Number)
            check(s.values[i] >= a.min && s.values[i] <= a.max, "a step with a value out of its range",
                  s.text);
    }
    const Script again = parseScript(s.text, table);
    check(again.ok() && again.steps.size() == 1 && again.steps[0].word == s.word &&
              again.steps[0].args == s.args && again.steps[0].values == s.values,
          "a step that does not parse the same from its own text", s.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Extensions ext = gameExtensions();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const Script script = parseScript(text, ext.steps());
        int last = 0;
        std::size_t si = 0, ei = 0;
        // Steps and errors together cover the lines in order, each line at most once.
        while (si < script.steps.size() || ei < script.errors.size()) {
            const bool step = ei == script.errors.size() ||
                              (si < script.steps.size() && script.steps[si].line < script.errors[ei].line);
            const int line = step ? script.steps[si].line : script.errors[ei].line;
            check(line > last, "lines out of order or reported twice");
            last = line;
            if (step) {
                checkStep(script.steps[si++], ext.steps());
            } else {
                const LineError& e = script.errors[ei++];
                check(!e.message.empty() && !e.text.empty(), "a bad line reported without text or message",
                      e.text);
            }
        }
    } catch (const std::exception& e) {
        hr::fuzz::broken("parsing threw", std::string(typeid(e).name()) + ": " + e.what());
    }
    return 0;
}
