#pragma once
// The game's icon, for the page a phone installs (its manifest names one of 192 and one of 512 pixels): a
// red truck from behind on the game's own asphalt road, between the game's grass, under an evening sky.
// Opaque to the corners with the picture inside the middle four fifths, so a launcher may cut it to a
// circle or a rounded square without losing the truck.
#include <cstdint>

#include "engine/render/image.hpp"

namespace art {

// A square icon of `size` pixels a side (clamped to 16..1024), from the art of `seed` (the game's own
// seed gives the game's road and grass); the same pixels every time for one size and seed.
eng::ImageData appIcon(int size, std::uint32_t seed);

}  // namespace art
