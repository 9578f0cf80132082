#include "road.hpp"
