#pragma once
// A component scene for the truck controller: a flat road, the truck object with its controller, and the
// on-screen controls (pedals, steering buttons, wheel) on a canvas, driven as a player or a test drives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/physics/physics.hpp"
#include "packages/vehicle/truck_controller.hpp"

namespace controller_test {

using namespace eng;

constexpr double kFrame = 1.0 / 60;

// Where the on-screen controls sit, in reference pixels.
constexpr Rect kGas{1140, 560, 100, 120}, kBrake{1020, 560, 100, 120};
constexpr Rect kLeft{40, 560, 120, 120}, kRight{180, 560, 120, 120};
constexpr Rect kWheel{60, 380, 240, 240};

struct SceneOptions {
    Vec3 at{0, 0, 0};
    float yaw = 0;  // degrees about +y; 0 faces +z
    bool wheelMode = false, accelerometer = false;
};

struct ControllerScene {
    using Options = SceneOptions;
    Application app;
    GameObject *truck = nullptr, *road = nullptr;
    vehicle::TruckController* controller = nullptr;
    std::vector<GameObject*> drawnWheels;
    Button *gas = nullptr, *brake = nullptr, *left = nullptr, *right = nullptr;
    UiRect* wheel = nullptr;

    explicit ControllerScene(Options o = {}) {
        installEngineSystems(app);
        app.addSystem<PhysicsSystem>();
        app.registerScene(0, "Road", [this, o](Scene& s) {
            road = &s.create("Road");
            road->transform().setPosition({0, -0.5f, 0});
            road->addComponent<BoxCollider>().size = {2000, 1, 2000};

            auto& canvas = s.create("Canvas");
            canvas.addComponent<Canvas>();
            gas = &button(s, canvas, "Gas", kGas);
            brake = &button(s, canvas, "Brake", kBrake);
            left = &button(s, canvas, "Left", kLeft);
            right = &button(s, canvas, "Right", kRight);
            auto& w = s.create("Wheel", &canvas);
            wheel = &w.addComponent<UiRect>();
            wheel->anchorMin = wheel->anchorMax = {0, 0};
            wheel->offsetMin = {kWheel.x, kWheel.y};
            wheel->offsetMax = {kWheel.x + kWheel.w, kWheel.y + kWheel.h};

            truck = &s.create("Truck");
            truck->transform().setPose(o.at, Quat::euler(0, o.yaw, 0));
            drawnWheels.clear();
            for (int i = 0; i < 6; ++i) drawnWheels.push_back(&s.create("wheel" + std::to_string(i), truck));
            controller = &truck->addComponent<vehicle::TruckController>();
            controller->steeringWheelMode = o.wheelMode;
            controller->accelerometerSteering = o.accelerometer;
            controller->gasPedal = gas;
            controller->brakePedal = brake;
            controller->leftButton = left;
            controller->rightButton = right;
            controller->steeringWheel = wheel;
            for (GameObject* d : drawnWheels) controller->wheels.push_back(d);
        });
        app.start(0);
        run(1.0);  // settle on the springs
    }

    static Button& button(Scene& s, GameObject& canvas, const std::string& name, Rect r) {
        auto& o = s.create(name, &canvas);
        auto& rect = o.addComponent<UiRect>();
        rect.anchorMin = rect.anchorMax = {0, 0};
        rect.offsetMin = {r.x, r.y};
        rect.offsetMax = {r.x + r.w, r.y + r.h};
        o.addComponent<Image>();
        return o.addComponent<Button>();
    }

    void run(double seconds) {
        const int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) app.frame(kFrame);
    }
    void drive(double seconds, eng::DriveCommand d) {
        input().setDrive(eng::DriveSeat::Script, d);
        run(seconds);
    }
    // A finger down on the control (it stays held until lifted).
    void hold(Rect r) { ui().pointerDown(r.center()); }
    void lift(Rect r) { ui().pointerUp(r.center()); }

    float speed() const { return controller->speed(); }
    Vec3 position() const { return truck->transform().position(); }
    // Degrees the truck has turned to its right since heading `yaw0`.
    float turnedRight(float yaw0 = 0) const {
        const Vec3 f = truck->transform().rotation() * Vec3{0, 0, 1};
        const float yaw = std::atan2(f.x, f.z) * kRadToDeg;
        float d = yaw0 - yaw;  // +y yaw turns +z towards +x, the driver's left
        while (d > 180) d -= 360;
        while (d < -180) d += 360;
        return d;
    }
};

}  // namespace controller_test
