/*
 * Forwards to the engine's formatter, which does the rounding and padding.
 */
#include "game/frontend/format00.hpp"

#include "engine/text/text.hpp"

namespace frontend {

std::string format00(double value) { return eng::format00(value); }

}  // namespace frontend
