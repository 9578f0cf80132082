/*
 * Each pass runs the marks' tests and switches an object only when its state differs, so steady
 * frames cause no activation callbacks; a mark with no test stays hidden.
 */
#include "content/ui/choice_marks.hpp"

namespace content::ui {

void ChoiceMarks::refresh() {
    for (const Mark& m : marks) {
        eng::GameObject* o = m.mark.get();
        const bool on = m.chosen && m.chosen();
        if (o->activeSelf() != on) o->setActive(on);
    }
}

}  // namespace content::ui
