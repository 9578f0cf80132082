/*
 * Turns scenario text into checked steps without running anything. parseScript cuts the source
 * into lines, drops comments and looks up the first word in the StepTable; parseArgs then matches
 * the remaining words to that definition, with checkArg testing and converting one token at a
 * time. Errors travel back as strings in which empty means good, so a bad line is recorded and the
 * next one is still parsed. The table is only read during parsing, so words must be defined
 * beforehand.
 */
#include "app/scenario/script.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <optional>

#include "engine/text/float_chars.hpp"

namespace hr::scenario {

namespace {

// '\n' is absent because parseScript has already split on it; '\r' is here so that files with CRLF
// line ends parse the same.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The next word of s, which loses it and the blanks before it.
std::string_view nextWord(std::string_view& s) {
    s = trim(s);
    std::size_t n = 0;
    while (n < s.size() && !isSpace(s[n])) ++n;
    std::string_view w = s.substr(0, n);
    s.remove_prefix(n);
    return w;
}

// The whole token as a finite number, or nothing ("1e3" and "-0.5" read; "1,5", "inf", "0x10" do not).
std::optional<double> readNumber(std::string_view t) {
    const std::optional<double> v = eng::readGeneralNumber(t);
    // The finite test matters beyond infinities: a NaN would slip through the range test in
    // checkArg, since it compares neither below min nor above max.
    if (!v || !std::isfinite(*v)) return std::nullopt;
    return v;
}

std::optional<long> readInteger(std::string_view t) {
    long v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // from_chars stops at the first character it can't use, so "12x" would read as 12 without the
    // end test. A value too large for long comes back as an error code and is refused too.
    if (ec != std::errc{} || end != t.data() + t.size()) return std::nullopt;
    return v;
}

std::string joinChoices(const std::vector<std::string>& c, const char* sep) {
    std::string s;
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (i) s += sep;
        s += c[i];
    }
    return s;
}

// Checks one argument; an empty string when it is good.
std::string checkArg(const StepDef& def, const Arg& a, std::string_view token, double& value) {
    switch (a.kind) {
        case Arg::Kind::Text:
            // Any text will do; parseArgs has already refused an empty token. The value stays 0,
            // as it does for a Choice.
            return {};
        case Arg::Kind::Integer: {
            const auto n = readInteger(token);
            if (!n || *n < a.min || *n > a.max)
                return fmt::format("{} must be a whole number from {} to {}, not '{}'", a.name, a.min, a.max,
                                   token);
            // Whole numbers are kept as double, which is exact up to 2^53, and Step::integer casts
            // them back.
            value = static_cast<double>(*n);
            return {};
        }
        case Arg::Kind::Number: {
            const auto n = readNumber(token);
            if (!n) return fmt::format("{} must be a number, not '{}'", a.name, token);
            if (*n < a.min || *n > a.max)
                return fmt::format("{} must be from {} to {}, not '{}'", a.name, a.min, a.max, token);
            value = *n;
            return {};
        }
        case Arg::Kind::Choice:
            // The match is exact, case included: "On" is refused where "on" is listed. Actions
            // read the chosen word through Step::arg.
            for (const auto& c : a.choices)
                if (token == c) return {};
            return fmt::format("{} takes {}, not '{}'", def.word, joinChoices(a.choices, " or "), token);
    }
    return {};
}

// Parses the words after the step word; an empty string when the line is good.
std::string parseArgs(const StepDef& def, std::string_view rest, Step& step) {
    const std::size_t want = def.args.size();
    step.args.clear();
    // values gets a slot for every declared argument, while args grows only with those given. An
    // omitted optional argument therefore has has(i) false and number(i) 0, not an exception from
    // at().
    step.values.assign(want, 0.0);
    for (std::size_t i = 0; i < want; ++i) {
        const Arg& a = def.args[i];
        std::string_view token;
        // Text takes everything left on the line, inner spaces included, which leaves nothing for
        // the check for extra words below.
        if (a.kind == Arg::Kind::Text) {
            token = trim(rest);
            rest = {};
        } else {
            token = nextWord(rest);
        }
        // Stopping here skips no required argument, because StepTable::define refuses one after an
        // optional argument.
        if (token.empty() && a.optional) break;
        if (token.empty()) {
            const std::string what = a.kind == Arg::Kind::Choice ? joinChoices(a.choices, " or ") : a.name;
            if (want == 1) return fmt::format("{} needs {} ({})", def.word, what, def.usage());
            // i counts the values already read: "click 5" fails at i = 1 and gives "click needs 2
            // values (click X Y), not 1".
            return fmt::format("{} needs {} values ({}), not {}", def.word, want, def.usage(), i);
        }
        step.args.emplace_back(token);
        if (std::string e = checkArg(def, a, token, step.values[i]); !e.empty()) return e;
    }
    if (!trim(rest).empty()) {
        // The surplus words are counted only for the message: "click 1 2 3 4" leaves two, so it
        // reports 2 + 2 = 4 values given.
        std::size_t extra = 0;
        while (!nextWord(rest).empty()) ++extra;
        if (want == 0) return fmt::format("{} takes no values ({})", def.word, def.usage());
        return fmt::format("{} takes {} value{} ({}), not {}", def.word, want, want == 1 ? "" : "s",
                           def.usage(), want + extra);
    }
    return {};
}

}  // namespace

Arg Arg::text(std::string name) {
    return Arg{Kind::Text, std::move(name), 0, 0, {}};
}
Arg Arg::integer(std::string name, long min, long max) {
    return Arg{Kind::Integer, std::move(name), static_cast<double>(min), static_cast<double>(max), {}};
}
Arg Arg::number(std::string name, double min, double max) {
    return Arg{Kind::Number, std::move(name), min, max, {}};
}
Arg Arg::choice(std::string name, std::vector<std::string> choices) {
    return Arg{Kind::Choice, std::move(name), 0, 0, std::move(choices)};
}
Arg Arg::optionalInteger(std::string name, long min, long max) {
    Arg a = integer(std::move(name), min, max);
    a.optional = true;
    return a;
}

std::string StepDef::usage() const {
    std::string u = word;
    for (const Arg& a : args) {
        // A Choice shows its alternatives and never its name, so the name given to Arg::choice
        // does not appear in usage lines.
        const std::string shown = a.kind == Arg::Kind::Choice ? joinChoices(a.choices, "|") : a.name;
        u += " " + (a.optional ? "[" + shown + "]" : shown);
    }
    return u;
}

void StepTable::define(StepDef def) {
    // Comparing neighbours is enough: if no optional argument is directly followed by a required
    // one, all optional ones are at the end. Writing i + 1 < size also keeps an empty list from
    // wrapping below zero. Both throws come before the table changes.
    for (std::size_t i = 0; i + 1 < def.args.size(); ++i) {
        if (def.args[i].kind == Arg::Kind::Text)
            throw std::logic_error("step '" + def.word + "': a text argument must come last");
        if (def.args[i].optional && !def.args[i + 1].optional)
            throw std::logic_error("step '" + def.word + "': optional arguments must come last");
    }
    std::string word = def.word;
    // The whole entry is replaced, including an action given earlier through setAction, so a
    // redefinition has to come before setAction.
    defs_[word] = std::move(def);
}

void StepTable::setAction(std::string_view word, StepAction action) {
    auto it = defs_.find(word);
    if (it == defs_.end()) throw std::logic_error("no scenario step '" + std::string(word) + "' to act on");
    it->second.action = std::move(action);
}

// The pointer stays valid while words are added, as map nodes do not move, but redefining the word
// overwrites what it points to.
const StepDef* StepTable::find(std::string_view word) const {
    auto it = defs_.find(word);
    return it == defs_.end() ? nullptr : &it->second;
}

Script parseScript(std::string_view source, const StepTable& table) {
    Script script;
    int lineNo = 0;
    while (!source.empty()) {
        // Counted before blank and comment lines are skipped, so reported numbers match the file.
        ++lineNo;
        const std::size_t nl = source.find('\n');
        std::string_view raw = source.substr(0, nl);
        // A last line without a newline consumes the whole remainder; npos + 1 would wrap to 0 and
        // the loop would never end.
        source.remove_prefix(nl == std::string_view::npos ? source.size() : nl + 1);

        std::string_view body = raw;
        // A '#' cuts the line wherever it stands, even inside a text argument, so a name
        // containing one can't be written in a scenario.
        if (const std::size_t hash = body.find('#'); hash != std::string_view::npos)
            body = body.substr(0, hash);
        body = trim(body);
        if (body.empty()) continue;

        Step step;
        step.line = lineNo;
        step.text = std::string(body);
        std::string_view rest = body;
        step.word = std::string(nextWord(rest));
        std::string error;
        if (const StepDef* def = table.find(step.word); def == nullptr) {
            error = fmt::format("unknown step '{}'", step.word);
        } else {
            error = parseArgs(*def, rest, step);
        }
        if (error.empty()) {
            script.steps.push_back(std::move(step));
        } else {
            // The error keeps the raw line with its comment, unlike Step::text. The half-filled
            // step is dropped.
            script.errors.push_back({lineNo, std::string(trim(raw)), std::move(error)});
        }
    }
    return script;
}

}  // namespace hr::scenario
