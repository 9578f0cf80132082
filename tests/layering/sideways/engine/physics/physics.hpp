#pragma once
#include "engine/core/application.hpp"
#include "engine/audio/audio.hpp"
