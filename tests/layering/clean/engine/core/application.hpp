#pragma once
#include <vector>
#include "engine/base/log.hpp"
