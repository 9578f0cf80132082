#include "engine/time/routine.hpp"
#include "engine/core/application.hpp"
