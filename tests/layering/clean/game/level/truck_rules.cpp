#include "packages/roads/road.hpp"
#include "engine/engine.hpp"
