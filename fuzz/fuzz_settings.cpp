// The settings file: whatever bytes are found as settings.json, opening the store never crashes. A file that
// is a JSON object is read (its 32-bit integers; anything else read as absent and reported), left in place,
// and written back whole by the next write. Any other file is reported, kept aside byte for byte as
// settings.json.corrupt and read as empty. Either way a write afterwards succeeds, and a store opened next
// reads it back.
//
// Every input gets a fresh, empty directory: one per process under $TMPDIR (or /tmp), emptied before
// each run and removed at exit.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/base/log.hpp"
#include "engine/platform/settings.hpp"
#include "fuzz/fuzz_check.hpp"

namespace {

namespace fs = std::filesystem;
using hr::fuzz::check;
using Values = std::map<std::string, std::int32_t, std::less<>>;

constexpr std::string_view kWrittenKey = "fuzz.written";
constexpr std::int32_t kWrittenValue = 7;

fs::path gDir;

void removeDir() {
    std::error_code ec;
    if (!gDir.empty()) fs::remove_all(gDir, ec);
}

void makeDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (tmp != nullptr && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp")) +
                          "/hr-fuzz-settings-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) hr::fuzz::broken("cannot make a temporary directory", pattern);
    gDir = pattern;
    std::atexit(removeDir);
}

void emptyDir() {
    for (const auto& e : fs::directory_iterator(gDir)) fs::remove_all(e.path());
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The deepest nesting of arrays and objects in a well-formed JSON text.
int nesting(std::string_view text) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// What the store should make of the text: nothing when it is not a JSON object of at most 64 levels, else
// its 32-bit integer entries and the number of the others. One level more may go either way (whether the
// innermost level counts depends on what it holds).
struct Expected {
    bool readable = false;
    bool either = false;
    Values values;
    std::size_t unreadable = 0;
    bool writtenKeyUnreadable = false;
};

Expected expect(const std::string& text) {
    Expected x;
    // The JSON reader would take a NUL byte for the end of the text; the store calls such a file broken.
    if (text.find('\0') != std::string::npos) return x;
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return x;
    const int levels = nesting(text);
    if (levels > 65) return x;
    x.readable = true;
    x.either = levels == 65;
    for (const auto& [key, v] : doc.items()) {
        constexpr auto lo = std::numeric_limits<std::int32_t>::min(),
                       hi = std::numeric_limits<std::int32_t>::max();
        if (v.is_number_unsigned() && v.get<std::uint64_t>() <= static_cast<std::uint64_t>(hi)) {
            x.values[key] = static_cast<std::int32_t>(v.get<std::uint64_t>());
        } else if (v.is_number_integer() && !v.is_number_unsigned() && v.get<std::int64_t>() >= lo &&
                   v.get<std::int64_t>() <= hi) {
            x.values[key] = static_cast<std::int32_t>(v.get<std::int64_t>());
        } else {
            ++x.unreadable;
            if (key == kWrittenKey) x.writtenKeyUnreadable = true;
        }
    }
    return x;
}

void run(const std::string& text) {
    emptyDir();
    const fs::path file = gDir / eng::SettingsStore::kFileName;
    const fs::path aside = gDir / (std::string(eng::SettingsStore::kFileName) + ".corrupt");
    {
        std::ofstream out(file, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        check(out.good(), "cannot write the input file");
    }
    Expected x = expect(text);

    Values afterWrite;
    {
        eng::Log log;
        eng::SettingsStore store(gDir, log);
        if (x.either && !fs::exists(file)) x = Expected{};  // the level more counted: kept aside
        if (x.readable) {
            check(store.values() == x.values, "a readable file read wrongly");
            check(log.errorCount() == x.unreadable, "not one report per value that is not a 32-bit integer");
            check(readFile(file) == text, "a readable file changed on opening");
            check(!fs::exists(aside), "a readable file kept aside");
        } else {
            check(store.values().empty(), "a broken file read as holding values");
            check(log.errorCount() == 1, "a broken file not reported once");
            check(!fs::exists(file), "a broken file left in place");
            check(readFile(aside) == text, "a broken file not kept aside byte for byte");
        }
        check(store.setInt(kWrittenKey, kWrittenValue) && store.saved(), "a write after opening failed");
        afterWrite = store.values();
    }
    eng::Log log;
    eng::SettingsStore again(gDir, log);
    check(again.values() == afterWrite, "a store opened after the write reads other values");
    check(again.getInt(kWrittenKey, 0) == kWrittenValue, "the written value was not read back");
    const std::size_t keptUnreadable = x.readable ? x.unreadable - (x.writtenKeyUnreadable ? 1 : 0) : 0;
    check(log.errorCount() == keptUnreadable, "the write did not keep the unreadable entries as they were");
    if (!x.readable) check(readFile(aside) == text, "the kept-aside file changed");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    makeDir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        run(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception& e) {
        hr::fuzz::broken("an exception escaped", std::string(typeid(e).name()) + ": " + e.what());
    }
    return 0;
}
