#pragma once
// Shows the chosen level's own objects, and the environment all levels share, when the gameplay
// scene starts; the other nine levels' objects are hidden.
#include "engine/engine.hpp"

class LevelSeletion : public eng::Component {
public:
    // Set in the scene.
    eng::RefArray<eng::GameObject> levels{"levels"};  // element i: the objects of level i + 1 only
    eng::Ref<eng::GameObject> environ{"environ"};     // shared by all levels

    // Shows environ, then selectLevel.
    void start() override;
    // Hides every level object, first to last, then shows that of MainMenu::levelNo. A level number
    // with no object (0 in free mode before any level) leaves them all hidden.
    void selectLevel();
};
