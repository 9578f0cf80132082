/*
 * Builds the JSON snapshot of a run from the application, the engine's global audio and settings
 * services and the cross-scene fields. takeSnapshot writes its fields in a fixed order, walks the
 * scene objects once for the four UI lists, then adds the contributors' fields and the log.
 * LogTail carries state between snapshots: drain copies new log lines by sequence number, and take
 * hands them over and forgets them, so a second snapshot does not repeat them. Rounding comes last
 * so that it also reaches what contributors returned.
 */
#include "app/scenario/snapshot.hpp"

#include <cmath>

#include "app/scenario/ui_paths.hpp"
#include "engine/engine.hpp"
#include "engine/platform/prefs.hpp"
#include "game/state/cross_scene.hpp"

namespace hr::scenario {

namespace {

const char* modeName(MainMenuStatics::mode m) {
    switch (m) {
        case MainMenuStatics::mode::checkpoint:
            return "checkpoint";
        case MainMenuStatics::mode::challenging:
            return "challenging";
        case MainMenuStatics::mode::free:
            return "free";
    }
    return "?";
}

// A cross-scene field as the snapshot shows it: a reference as whether it is set, the mode by its name.
template <class T>
Json shown(const T& value) {
    return value;
}
Json shown(MainMenuStatics::mode m) { return modeName(m); }
template <class T>
Json shown(const eng::Ref<T>& ref) {
    return ref.get() != nullptr;
}

// Every cross-scene static by the name the scripts use.
Json statics() {
    Json s = Json::object();
    cross_scene::forEachField([&](const char* name, const auto& field) { s[name] = shown(field); });
    return s;
}

// The stored settings the game uses; an absent one is null.
Json settings() {
    Json s = Json::object();
    eng::Prefs& p = eng::prefs();
    const std::string key = progress::kLevelsKey;
    // A stored 0 shows as 0 and a missing key as null, which getInt's default alone could not tell
    // apart.
    s[key] = p.hasKey(key) ? Json(p.getInt(key, 0)) : Json(nullptr);
    return s;
}

void addUi(eng::Application& app, Json& out) {
    Json objects = Json::array(), texts = Json::array(), images = Json::array(), buttons = Json::array();
    // An object goes into one list per matching component, so it can appear in several. A nameless
    // object is left out of objects but can still be in the other lists.
    forEachSceneObject(app, [&](eng::GameObject& o) {
        const std::string path = snapshotPath(app, o);
        if (!o.name().empty()) objects.push_back(Json{{"path", path}, {"shown", o.activeInHierarchy()}});
        if (auto* t = o.getComponent<eng::Text>()) texts.push_back(Json{{"path", path}, {"text", t->text}});
        if (auto* i = o.getComponent<eng::Image>())
            images.push_back(Json{{"path", path}, {"fillAmount", i->fillAmount()}});
        if (auto* b = o.getComponent<eng::Button>())
            buttons.push_back(Json{{"path", path},
                                   {"shown", o.activeInHierarchy()},
                                   {"interactable", b->interactable && b->enabled()},
                                   {"binding", b->binding}});
    });
    out["objects"] = std::move(objects);
    out["texts"] = std::move(texts);
    out["images"] = std::move(images);
    out["buttons"] = std::move(buttons);
}

}  // namespace

// Kept by hand: a field added to takeSnapshot must be added here in the same place.
const std::vector<std::string>& builtinSnapshotKeys() {
    static const std::vector<std::string> keys{"run",    "frame",   "time",     "scene",   "timeScale",
                                               "audio",  "statics", "settings", "objects", "texts",
                                               "images", "buttons", "log"};
    return keys;
}

void LogTail::drain(const eng::Log& log) {
    const std::uint64_t next = log.nextSeq();
    if (next == cursor_) return;
    const auto lines = log.since(cursor_);
    // The log may have dropped old lines. With cursor_ at 10 and 18 as the oldest line left, 8 are
    // counted as lost; with none left, everything up to next is.
    const std::uint64_t first = lines.empty() ? next : lines.front().seq;
    if (first > cursor_) lost_ += first - cursor_;
    for (const auto& l : lines) add(eng::Log::render(l));
    cursor_ = next;
}

void LogTail::add(std::string line) {
    // Compares with the last line only, so A A B A becomes A twice, B, A and the order survives.
    if (!runs_.empty() && runs_.back().first == line) {
        ++runs_.back().second;
        return;
    }
    runs_.emplace_back(std::move(line), 1);
}

Json LogTail::take() {
    Json out = Json::array();
    // Losses from several drains are added up and shown once at the front, not where the gap was.
    if (lost_ > 0) out.push_back(fmt::format("({} log lines lost)", lost_));
    for (auto& [line, count] : runs_) {
        if (count == 1)
            out.push_back(std::move(line));
        else
            out.push_back(Json{{"line", std::move(line)}, {"count", count}});
    }
    runs_.clear();
    lost_ = 0;
    return out;
}

void roundFloats(Json& j) {
    if (j.is_number_float()) {
        const double scale = std::pow(10.0, kSnapshotDecimals);
        // For example 0.12346 becomes 1234.6, then 1235, then 0.1235; -0.00001 rounds to -0, which
        // the next line turns into 0.
        double v = std::round(j.get<double>() * scale) / scale;
        if (v == 0) v = 0;  // no "-0.0"
        j = v;
        return;
    }
    if (j.is_structured())
        for (auto& e : j) roundFloats(e);
}

Json takeSnapshot(eng::Application& app, int run, const std::vector<NamedContributor>& contributors,
                  LogTail& log) {
    Json s = Json::object();
    const eng::Time& t = app.time();
    s["run"] = run;
    s["frame"] = t.frameCount;
    s["time"] = t.time;
    s["scene"] = app.hasActiveScene()
                     ? Json{{"index", app.activeSceneIndex()}, {"name", app.activeScene().name()}}
                     : Json{{"index", -1}, {"name", nullptr}};
    s["timeScale"] = t.timeScale;
    s["audio"] = Json{{"volume", eng::audio().volume()}, {"paused", eng::audio().paused()}};
    s["statics"] = statics();
    s["settings"] = settings();
    addUi(app, s);
    for (const auto& c : contributors) s[c.key] = c.fn(app);
    // Drained after the contributors, so lines they log get into this snapshot.
    log.drain(app.log());
    s["log"] = log.take();
    roundFloats(s);
    return s;
}

}  // namespace hr::scenario
