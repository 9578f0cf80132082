#pragma once
#include "engine/core/application.hpp"
