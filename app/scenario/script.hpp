#pragma once
// Scenario files: one step a line, '#' starts a comment, blank lines are ignored. Each step word declares
// its arguments once (StepDef), so the whole file is checked before anything runs, and later layers add
// words or give a word its action without touching the parser.
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace hr::scenario {

class Runner;
struct Step;

// What a step does when it runs. Throwing StepFailed stops the run with exit status 2 and names the line.
using StepAction = std::function<void(Runner&, const Step&)>;

class StepFailed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One argument of a step word, with the values it accepts.
struct Arg {
    enum class Kind { Text, Integer, Number, Choice };
    Kind kind = Kind::Number;
    std::string name;                  // as the usage line shows it: "N", "X", "NAME"
    double min = 0, max = 0;           // Integer and Number, both inclusive
    std::vector<std::string> choices;  // Choice
    bool optional = false;             // may be left out; only at the end of the line

    // The rest of the line, spaces included; must not be empty, and must be the last argument.
    static Arg text(std::string name);
    static Arg integer(std::string name, long min, long max);
    static Arg number(std::string name, double min, double max);
    static Arg choice(std::string name, std::vector<std::string> choices);
    // A whole number that may be left out (the last arguments only); shown as [NAME].
    static Arg optionalInteger(std::string name, long min, long max);
};

struct StepDef {
    std::string word;
    std::vector<Arg> args;
    std::string help;  // one line: what the step does
    // Empty: the word parses, but running it fails with `unavailable` (a facility not built in yet).
    StepAction action;
    std::string unavailable;

    // "click X Y", "autopilot on|off"
    std::string usage() const;
};

// One line of a scenario, parsed and checked.
struct Step {
    int line = 0;      // 1-based line number in the file
    std::string text;  // the line without its comment, trimmed
    std::string word;
    std::vector<std::string> args;  // as written; a Text argument is the rest of the line
    std::vector<double> values;     // per argument: its value for Integer and Number, else 0

    const std::string& arg(std::size_t i) const { return args.at(i); }
    // Whether argument i was given (an optional one may not be).
    bool has(std::size_t i) const { return i < args.size(); }
    double number(std::size_t i) const { return values.at(i); }
    long integer(std::size_t i) const { return static_cast<long>(values.at(i)); }
};

// The step words a runner knows, each with its grammar and (maybe) its action.
class StepTable {
  public:
    // Adds a word, or replaces the grammar and action of one already there.
    void define(StepDef def);
    // Gives a defined word its action; a std::logic_error for a word that is not defined.
    void setAction(std::string_view word, StepAction action);
    const StepDef* find(std::string_view word) const;
    const std::map<std::string, StepDef, std::less<>>& all() const { return defs_; }

  private:
    std::map<std::string, StepDef, std::less<>> defs_;
};

struct LineError {
    int line = 0;
    std::string text;     // the line as written, trimmed
    std::string message;  // what is wrong with it
};

struct Script {
    std::vector<Step> steps;
    std::vector<LineError> errors;  // every bad line, in order
    bool ok() const { return errors.empty(); }
};

// Parses and checks every line against the table. Numbers are read without the locale: '.' for decimals.
Script parseScript(std::string_view source, const StepTable& table);

}  // namespace hr::scenario
