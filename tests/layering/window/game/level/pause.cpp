#include "game/level/pause.hpp"
#include <SDL.h>
