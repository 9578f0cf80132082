/*
 * Supplies repeatable randomness: integer hashes, a small sequential generator, and smooth and
 * cellular noise built on the hashes. The noise functions keep no state, so a value depends only
 * on its coordinates and seed; only Rng advances from call to call. The point functions evaluate
 * one position, while the field functions fill a whole square image, working out the lattice and
 * the axis positions once instead of for each texel. Both kinds use the same hashes and seed
 * steps, so a change to one needs the same change in the other.
 */
#include "content/art/noise.hpp"

#include <cmath>

namespace art {

std::uint32_t hash32(std::uint32_t x) {
    // lowbias32 (Chris Wellons): cheap and with good avalanche.
    x ^= x >> 16;
    // The multipliers are odd and the shifts can be undone, so different inputs never give the
    // same result. Zero stays zero.
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

std::uint32_t hash32(int x, int y, std::uint32_t seed) {
    // The casts make negative coordinates wrap in a defined way. Hashing y before mixing in x
    // keeps (x, y) and (y, x) apart.
    return hash32(static_cast<std::uint32_t>(x) * 0x8da6b343U ^ hash32(static_cast<std::uint32_t>(y) * 0xd8163841U ^ seed));
}

std::uint32_t hash32(int x, int y, int z, std::uint32_t seed) {
    return hash32(x, y, hash32(static_cast<std::uint32_t>(z) * 0xcb1ab31fU ^ seed));
}

float hashUnit(int x, int y, std::uint32_t seed) {
    // The top 24 bits fit a float exactly, so the result runs from 0 up to, but never reaching, 1.
    return static_cast<float>(hash32(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

std::uint64_t Rng::next() {
    // The state only steps by a constant; the mixing below works on a copy. Equal starting states
    // therefore give equal sequences.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

float Rng::unit() { return static_cast<float>(next() >> 40) * (1.0f / 16777216.0f); }

float Rng::range(float lo, float hi) { return lo + (hi - lo) * unit(); }

// For n of 0 or less the result is 0 and the generator does not advance.
int Rng::below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<std::uint64_t>(n)) : 0; }

float smoothstep(float e0, float e1, float x) {
    // The edges may be given in falling order, which gives a ramp from 1 down to 0. They must
    // differ, since their difference is the divisor.
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

float clamp01(float x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }

float mix(float a, float b, float t) { return a + (b - a) * t; }

namespace {

int wrap(int i, int period) {
    if (period <= 0) return i;
    // The remainder takes the sign of i in C++: -1 with period 4 gives -1, which is moved up to 3.
    const int m = i % period;
    return m < 0 ? m + period : m;
}

// Its first and second derivatives are zero at 0 and 1, so neighbouring cells join without visible
// creases.
float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

}  // namespace

float valueNoise(float x, float y, std::uint32_t seed, int period) {
    // floor, not a plain cast, so that -0.3 falls in cell -1 with fraction 0.7 and the noise
    // continues evenly through zero.
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const float tx = fade(x - fx);
    const float ty = fade(y - fy);
    // With period 4, cell 3 has cell 0 as its right neighbour, which makes the pattern tile.
    const int x0 = wrap(ix, period), x1 = wrap(ix + 1, period);
    const int y0 = wrap(iy, period), y1 = wrap(iy + 1, period);
    const float a = hashUnit(x0, y0, seed), b = hashUnit(x1, y0, seed);
    const float c = hashUnit(x0, y1, seed), d = hashUnit(x1, y1, seed);
    return mix(mix(a, b, tx), mix(c, d, tx), ty);
}

float fbm(float x, float y, std::uint32_t seed, int octaves, int period, float gain) {
    float sum = 0, amp = 1, norm = 0;
    int p = period;
    for (int o = 0; o < octaves; ++o) {
        // Each octave has its own seed, so the layers do not line up at the origin.
        sum += amp * valueNoise(x, y, seed + static_cast<std::uint32_t>(o) * 1013U, p);
        norm += amp;
        amp *= gain;
        x *= 2;
        y *= 2;
        // The period doubles along with the coordinates, so every octave repeats over the same
        // distance.
        if (p > 0) p *= 2;
    }
    // Dividing by the summed weights keeps the result in 0..1 for a positive gain; four octaves at
    // gain 0.5 sum to 1.875. No octaves gives 0.
    return norm > 0 ? sum / norm : 0;
}

Cells cellular(float x, float y, std::uint32_t seed, int period) {
    const int ix = static_cast<int>(std::floor(x));
    const int iy = static_cast<int>(std::floor(y));
    Cells c{1e9f, 1e9f, 0};
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int cx = ix + dx, cy = iy + dy;
            const int wx = wrap(cx, period), wy = wrap(cy, period);
            // The hash uses the wrapped cell but the position uses the unwrapped one, so a point
            // across the seam lies beside this cell and not a whole period away.
            const float px = static_cast<float>(cx) + hashUnit(wx, wy, seed);
            const float py = static_cast<float>(cy) + hashUnit(wx, wy, seed ^ 0x5bd1e995U);
            const float d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
            if (d < c.nearest) {
                // The old nearest moves down to second before it is overwritten; swapping these
                // two lines would lose it.
                c.second = c.nearest;
                c.nearest = d;
                c.id = hash32(wx, wy, seed);
            } else if (d < c.second) {
                c.second = d;
            }
        }
    }
    return c;
}

namespace {

// Where each texel column (or row) falls on a lattice of `period` cells, with its wrapped neighbours.
struct AxisSample {
    float p;      // position in cell units
    int cell;     // floor(p)
    int wrapped[3];  // cell - 1, cell, cell + 1, wrapped into 0..period-1
    float t;      // faded fraction of p within its cell
};

std::vector<AxisSample> sampleAxis(int size, int period) {
    std::vector<AxisSample> a(static_cast<std::size_t>(size));
    const float scale = static_cast<float>(period) / static_cast<float>(size);
    for (int i = 0; i < size; ++i) {
        AxisSample& s = a[static_cast<std::size_t>(i)];
        // Samples texel centres. With size 8 and period 2, texel 3 sits at 0.875, in cell 0, whose
        // wrapped neighbours are both cell 1.
        s.p = (static_cast<float>(i) + 0.5f) * scale;
        s.cell = static_cast<int>(std::floor(s.p));
        for (int d = -1; d <= 1; ++d) s.wrapped[d + 1] = wrap(s.cell + d, period);
        s.t = fade(s.p - static_cast<float>(s.cell));
    }
    return a;
}

}  // namespace

Field fbmField(int size, int periodX, int periodY, std::uint32_t seed, int octaves, float gain) {
    Field f;
    f.size = size > 0 ? size : 0;
    f.values.assign(static_cast<std::size_t>(f.size) * static_cast<std::size_t>(f.size), 0.0f);
    if (f.size == 0) return f;
    periodX = periodX < 1 ? 1 : periodX;
    periodY = periodY < 1 ? 1 : periodY;
    float amp = 1, norm = 0;
    std::vector<float> lattice;
    for (int o = 0; o < octaves; ++o) {
        // Doubles the lattice with each octave, so the largest period and the product of the two
        // must still fit an int.
        const int px = periodX << o, py = periodY << o;
        const std::uint32_t s = seed + static_cast<std::uint32_t>(o) * 1013U;
        lattice.resize(static_cast<std::size_t>(px) * static_cast<std::size_t>(py));
        for (int j = 0; j < py; ++j)
            for (int i = 0; i < px; ++i) lattice[static_cast<std::size_t>(j * px + i)] = hashUnit(i, j, s);
        const std::vector<AxisSample> ax = sampleAxis(size, px), ay = sampleAxis(size, py);
        for (int y = 0; y < size; ++y) {
            const AxisSample& sy = ay[static_cast<std::size_t>(y)];
            // Entries 1 and 2 are this cell and the next; entry 0, the previous cell, is needed
            // only by cellField.
            const float* r0 = &lattice[static_cast<std::size_t>(sy.wrapped[1] * px)];
            const float* r1 = &lattice[static_cast<std::size_t>(sy.wrapped[2] * px)];
            float* row = &f.values[static_cast<std::size_t>(y) * static_cast<std::size_t>(size)];
            for (int x = 0; x < size; ++x) {
                const AxisSample& sx = ax[static_cast<std::size_t>(x)];
                const int c0 = sx.wrapped[1], c1 = sx.wrapped[2];
                const float top = mix(r0[c0], r0[c1], sx.t);
                const float bottom = mix(r1[c0], r1[c1], sx.t);
                row[x] += amp * mix(top, bottom, sy.t);
            }
        }
        norm += amp;
        amp *= gain;
    }
    if (norm > 0)
        for (float& v : f.values) v /= norm;
    return f;
}

CellField cellField(int size, int period, std::uint32_t seed) {
    CellField c;
    c.size = size > 0 ? size : 0;
    const std::size_t n = static_cast<std::size_t>(c.size) * static_cast<std::size_t>(c.size);
    c.nearest.resize(n);
    c.second.resize(n);
    c.id.resize(n);
    if (c.size == 0) return c;
    period = period < 1 ? 1 : period;
    // One jittered feature point a cell.
    std::vector<float> fx(static_cast<std::size_t>(period * period)), fy(fx.size());
    std::vector<std::uint32_t> ids(fx.size());
    for (int j = 0; j < period; ++j)
        for (int i = 0; i < period; ++i) {
            const auto k = static_cast<std::size_t>(j * period + i);
            // The x offset comes from the same hash as the id, so the two are related; y uses an
            // altered seed to be independent of x.
            fx[k] = hashUnit(i, j, seed);
            fy[k] = hashUnit(i, j, seed ^ 0x5bd1e995U);
            ids[k] = hash32(i, j, seed);
        }
    const std::vector<AxisSample> axis = sampleAxis(size, period);
    for (int y = 0; y < size; ++y) {
        const AxisSample& ay = axis[static_cast<std::size_t>(y)];
        for (int x = 0; x < size; ++x) {
            const AxisSample& ax = axis[static_cast<std::size_t>(x)];
            float d1 = 1e9f, d2 = 1e9f;
            std::uint32_t best = 0;
            for (int dy = 0; dy < 3; ++dy) {
                // Distances use the unwrapped cell and the lookup below the wrapped one. In cell 0
                // with period 4, the left neighbour is placed at -1 but takes its point from cell
                // 3.
                const float oy = static_cast<float>(ay.cell + dy - 1) - ay.p;
                const int rowBase = ay.wrapped[dy] * period;
                for (int dx = 0; dx < 3; ++dx) {
                    const auto k = static_cast<std::size_t>(rowBase + ax.wrapped[dx]);
                    const float ex = static_cast<float>(ax.cell + dx - 1) + fx[k] - ax.p;
                    const float ey = oy + fy[k];
                    // Squared distances sort the same way, so the root is taken only for the two
                    // that are kept.
                    const float d = ex * ex + ey * ey;
                    if (d < d1) {
                        d2 = d1;
                        d1 = d;
                        best = ids[k];
                    } else if (d < d2) {
                        d2 = d;
                    }
                }
            }
            const std::size_t i = c.index(x, y);
            c.nearest[i] = std::sqrt(d1);
            c.second[i] = std::sqrt(d2);
            c.id[i] = best;
        }
    }
    return c;
}

}  // namespace art
