#pragma once
// Marks the buttons of the choices in force as chosen (the game mode and the steering scheme on the
// settings panel): each mark is shown exactly while its test holds, checked whenever the panel shows and
// once a frame while it does. The choices themselves are the menu's; this only follows them.
#include <functional>
#include <vector>

#include "engine/engine.hpp"

namespace content::ui {

class ChoiceMarks : public eng::Component {
public:
    struct Mark {
        eng::Ref<eng::GameObject> mark{"mark"};
        std::function<bool()> chosen;
    };
    std::vector<Mark> marks;

    void onEnable() override { refresh(); }
    void update() override { refresh(); }

private:
    void refresh();
};

}  // namespace content::ui
