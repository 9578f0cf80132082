#pragma once
// A runtime that knows a script.
#include <map>

#include "game/state/cross_scene.hpp"
