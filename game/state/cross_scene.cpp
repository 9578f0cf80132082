#include "game/state/cross_scene.hpp"

#include "engine/core/application.hpp"
#include "engine/platform/prefs.hpp"

namespace {

// A reference's start value: it points at nothing.
struct None {};
constexpr None none{};

template <class T, class V>
void resetTo(T& field, const V& start) {
    field = start;
}
template <class T>
void resetTo(eng::Ref<T>& field, const None&) {
    field.reset();
}

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<eng::Ref<T>> : std::true_type {};

// A field's first value: its start value, or for a reference none with the field's qualified name.
template <class T, class V>
constexpr T define(const char* qualified, const V& start) {
    if constexpr (IsRef<T>::value)
        return T(qualified);
    else
        return static_cast<T>(start);
}

}  // namespace

// The definitions, each at its start value (an initializer is read in its class's scope, so
// mode::checkpoint needs no qualification).
#define HR_DEFINE_CROSS_SCENE_FIELD(script, type, name, start) \
    decltype(script##Statics::name) script##Statics::name = define<decltype(script##Statics::name)>(#script "." #name, start);
HR_CROSS_SCENE_STATE(HR_DEFINE_CROSS_SCENE_FIELD)
#undef HR_DEFINE_CROSS_SCENE_FIELD

namespace cross_scene {

void resetAll() {
#define HR_RESET_CROSS_SCENE_FIELD(script, type, name, start) \
    {                                                          \
        using mode [[maybe_unused]] = MainMenuStatics::mode;   \
        resetTo(script##Statics::name, start);                 \
    }
    HR_CROSS_SCENE_STATE(HR_RESET_CROSS_SCENE_FIELD)
#undef HR_RESET_CROSS_SCENE_FIELD
}

}  // namespace cross_scene

namespace {
// A new run of the application starts from the start values.
eng::StaticReset resetCrossSceneState([] { cross_scene::resetAll(); });
}  // namespace

namespace progress {

std::int32_t readLevels() { return eng::prefs().getInt(kLevelsKey, 0); }

void storeLevels(std::int32_t value) { eng::prefs().setInt(kLevelsKey, value); }

}  // namespace progress
