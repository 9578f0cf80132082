#pragma once
// Seeded hashing and noise for the generated art. Everything here is a pure function of its arguments, so
// the same seed gives the same pixels and vertices on every run and every machine.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace art {

// A well-mixed 32-bit hash of one or more integers.
std::uint32_t hash32(std::uint32_t x);
std::uint32_t hash32(int x, int y, std::uint32_t seed);
std::uint32_t hash32(int x, int y, int z, std::uint32_t seed);
// The hash as a float in [0, 1).
float hashUnit(int x, int y, std::uint32_t seed);

// A small deterministic generator (splitmix64) for placing details.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    float unit();                       // [0, 1)
    float range(float lo, float hi);    // [lo, hi)
    int below(int n);                   // [0, n), n > 0

private:
    std::uint64_t state_;
};

// Value noise in [0, 1] with a smooth fade, on a lattice of one unit. With period > 0 the lattice wraps
// every `period` units in x and y, so a texture sampled over 0..period tiles without a seam.
float valueNoise(float x, float y, std::uint32_t seed, int period = 0);
// Sum of octaves of valueNoise, each twice the frequency and `gain` the amplitude of the last, scaled back
// to [0, 1]. period applies to the first octave (later ones wrap at its multiples).
float fbm(float x, float y, std::uint32_t seed, int octaves, int period = 0, float gain = 0.5f);
// Distance from (x, y) to the nearest of one jittered point a lattice cell, and to the second nearest
// (cellular noise, for pebbles, cracks and cells). Wraps like valueNoise.
struct Cells {
    float nearest;
    float second;
    std::uint32_t id;  // hash of the nearest point's cell, for a per-cell colour
};
Cells cellular(float x, float y, std::uint32_t seed, int period = 0);

float smoothstep(float e0, float e1, float x);
float clamp01(float x);
float mix(float a, float b, float t);

}  // namespace art

namespace art {

// Noise for a whole square texture at once, sampled at texel centres and seamless when tiled: the
// lattice wraps every periodX cells across and periodY cells down the texture. Much faster than calling
// fbm per texel, because the lattice and the fade weights are computed once per octave.
struct Field {
    int size = 0;
    std::vector<float> values;  // size * size, row after row
    float at(int x, int y) const { return values[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)]; }
};
// fbm in [0, 1]: octaves of value noise, each twice the frequency and `gain` the amplitude of the last.
Field fbmField(int size, int periodX, int periodY, std::uint32_t seed, int octaves, float gain = 0.5f);

// Cellular noise over the texture, `period` cells across, in cell units (see Cells).
struct CellField {
    int size = 0;
    std::vector<float> nearest, second;
    std::vector<std::uint32_t> id;
    std::size_t index(int x, int y) const { return static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x); }
    // second - nearest: small along the borders between cells (cracks, gaps between leaves).
    float edge(int x, int y) const { return second[index(x, y)] - nearest[index(x, y)]; }
};
CellField cellField(int size, int period, std::uint32_t seed);

}  // namespace art
