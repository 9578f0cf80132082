#pragma once
// The game as it stands, drawn once and written as a PNG: the picture at the end of a scenario
// (--scenario FILE --screenshot PNG). The window is hidden (SDL's offscreen driver serves as well as a
// display); it must outlive the application it drew, so the caller keeps this until the run is gone.
#include <memory>
#include <string>

#include "engine/engine.hpp"

namespace sdlgl {
class Window;
class Renderer;
}  // namespace sdlgl

namespace hr {

class WindowShot {
public:
    WindowShot();
    ~WindowShot();
    // False with the reason when no window can be opened or the picture cannot be written.
    bool take(eng::Application& app, const std::string& png, std::string& error);

private:
    std::unique_ptr<sdlgl::Window> window_;
    std::unique_ptr<sdlgl::Renderer> renderer_;
};

}  // namespace hr
