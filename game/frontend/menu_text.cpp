/*
 * Thin wrappers that leave trimming, lower-casing and link checking to the engine.
 */
#include "game/frontend/menu_text.hpp"

#include "engine/platform/links.hpp"
#include "engine/text/text.hpp"

namespace frontend {

// " Level3 " becomes "level3", the form MainMenu::run compares with.
std::string commandWord(std::string_view text) { return eng::toLowerAscii(eng::trimView(text)); }

bool isWebLink(std::string_view url) { return eng::checkWebLink(url).ok; }

}  // namespace frontend
