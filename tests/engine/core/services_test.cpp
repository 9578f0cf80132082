// The services a script looks up are the ones the run installed: a lookup of a missing one is an error
// that names it, never a system made on first use (which would set the frame's order by who asked first).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/platform/services.hpp"

using namespace eng;

namespace {

struct Lookup {
    const char* name;
    std::function<void()> use;
};

const Lookup kLookups[] = {
    {"eng::input()", [] { (void)input(); }},   {"eng::ui()", [] { (void)ui(); }},
    {"eng::audio()", [] { (void)audio(); }},   {"eng::render()", [] { (void)render(); }},
    {"eng::physics()", [] { (void)physics(); }}, {"eng::prefs()", [] { (void)prefs(); }},
    {"eng::platform()", [] { (void)platform(); }},
};

class AsksForTheUi : public Component {
public:
    void update() override { ui().guiButton({0, 0, 10, 10}, "x"); }
};

}  // namespace

TEST(Services, ALookupOfAServiceTheRunDidNotInstallThrowsNamingItAndInstallsNothing) {
    for (const Lookup& l : kLookups) {
        SCOPED_TRACE(l.name);
        Application app;
        try {
            l.use();
            ADD_FAILURE() << "no error";
        } catch (const MissingService& e) {
            EXPECT_EQ(std::string(e.what()).rfind(l.name, 0), 0u) << e.what();
        }
        EXPECT_THROW(l.use(), MissingService);  // still missing: nothing was made on the way
    }
}

TEST(Services, TheInstalledSystemsAreTheOnesFoundAndPhysicsIsTheRunsToAdd) {
    Application app;
    installEngineSystems(app);
    for (const Lookup& l : kLookups) {
        SCOPED_TRACE(l.name);
        if (std::string(l.name) == "eng::physics()")
            EXPECT_THROW(l.use(), MissingService);
        else
            EXPECT_NO_THROW(l.use());
    }
    app.addSystem<PhysicsSystem>();
    EXPECT_EQ(&physics(), app.system<PhysicsSystem>());
    EXPECT_EQ(&ui(), app.system<UiSystem>());
}

TEST(Services, AScriptThatLooksUpAMissingServiceLosesItsStepWithOneErrorLineAndTheFrameGoesOn) {
    Application app;
    app.registerScene(0, "Bare", [](Scene& s) { s.create("Asker").addComponent<AsksForTheUi>(); });
    app.start(0);
    app.frame(1.0 / 60);
    app.frame(1.0 / 60);
    EXPECT_EQ(app.faultCount(), 2u);
    bool named = false;
    for (const LogLine& l : app.log().since(0))
        named = named || (l.level == LogLevel::Error && l.text.find("eng::ui()") != std::string::npos);
    EXPECT_TRUE(named);
}
