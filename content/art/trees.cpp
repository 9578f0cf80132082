/*
 * Builds low-poly trees by stacking tapered frustums for wood and lumpy blobs or cones for
 * foliage. The entry point seeds one random stream, hands it with a builder to the routine for the
 * chosen kind, then builds the mesh. Builder uv and colour stay in force until changed, so each
 * routine finishes its bark before switching to leaves. Reordering the random draws reshapes
 * existing trees.
 */
#include "content/art/trees.hpp"

namespace art {

using eng::Quat;
using eng::Vec3;

namespace {

void pine(MeshBuilder& b, Rng& rng) {
    const float h = rng.range(0.9f, 1.15f);
    b.uv(kBarkUv).colour(rgb(255, 255, 255));
    b.frustum({0, 0, 0}, {0, 1, 0}, 0.3f, 0.2f, 1.8f * h, 6, false, false, true);
    const float phase = rng.range(0, 1);
    struct Tier {
        float y, r, height;
    };
    // Base height, radius and height, before scaling by h. Each base lies below the previous tip:
    // the first cone spans 1.2 to 3.9, the second starts at 2.7, so no gap shows.
    const Tier tiers[] = {{1.2f, 2.1f, 2.7f}, {2.7f, 1.65f, 2.4f}, {4.1f, 1.15f, 2.1f}};
    int i = 0;
    for (const Tier& t : tiers) {
        // Lower tiers a shade darker: they sit in the shade of those above.
        const int v = 205 + 25 * i++;
        b.uv(kLeavesUv).colour(rgb(v, v, v));
        // i has already been incremented, so the tiers are turned by phase + 1, + 2 and + 3.
        b.frustum({0, t.y * h, 0}, {0, 1, 0}, t.r * rng.range(0.92f, 1.08f), 0, t.height * h, 7, false, true, false,
                  phase + static_cast<float>(i));
    }
}

void broadleaf(MeshBuilder& b, Rng& rng, std::uint32_t seed) {
    const float h = rng.range(0.9f, 1.15f);
    b.uv(kBarkUv).colour(rgb(255, 255, 255));
    b.frustum({0, 0, 0}, {0, 1, 0}, 0.34f, 0.2f, 3.0f * h, 6, false, false, true);
    // Two short boughs into the crown.
    b.frustum({0, 2.0f * h, 0}, {0.6f, 1, 0.2f}, 0.16f, 0.08f, 1.2f, 5, false, false, true);
    b.frustum({0, 2.2f * h, 0}, {-0.5f, 1, -0.4f}, 0.14f, 0.07f, 1.1f, 5, false, false, true);
    b.uv(kLeavesUv);
    b.colour(rgb(255, 255, 255));
    b.blob({0, 4.0f * h, 0}, Vec3{2.0f, 1.7f, 2.0f} * rng.range(0.9f, 1.1f), 1, 0.18f, seed);
    b.colour(rgb(225, 225, 225));
    b.blob({1.1f, 3.3f * h, 0.5f}, Vec3{1.3f, 1.1f, 1.3f}, 0, 0.2f, seed + 1);
    b.blob({-1.0f, 3.5f * h, -0.6f}, Vec3{1.4f, 1.2f, 1.3f}, 0, 0.2f, seed + 2);
}

void acacia(MeshBuilder& b, Rng& rng, std::uint32_t seed) {
    const float h = rng.range(0.9f, 1.1f);
    b.uv(kBarkUv).colour(rgb(255, 255, 255));
    const float lean = rng.range(-0.15f, 0.15f);
    b.frustum({0, 0, 0}, {lean, 1, 0}, 0.28f, 0.18f, 2.2f * h, 6, false, false, true);
    // Follows the trunk's lean and stops just below its top (2.1 against 2.2), so the boughs start
    // inside the wood; the crown is placed from here too.
    const Vec3 fork{lean * 2.2f * h, 2.1f * h, 0};
    b.frustum(fork, {0.9f, 1, 0.2f}, 0.17f, 0.09f, 2.0f, 5, false, false, true);
    b.frustum(fork, {-0.8f, 1, -0.3f}, 0.16f, 0.08f, 1.9f, 5, false, false, true);
    b.frustum(fork, {0.1f, 1, 0.9f}, 0.12f, 0.06f, 1.6f, 5, false, false, true);
    b.uv(kLeavesUv);
    b.colour(rgb(255, 255, 255));
    b.blob(fork + Vec3{0.3f, 1.7f, 0}, Vec3{2.8f, 0.65f, 2.5f} * rng.range(0.9f, 1.1f), 1, 0.16f, seed);
    b.colour(rgb(230, 230, 230));
    b.blob(fork + Vec3{-1.4f, 1.3f, -0.6f}, Vec3{1.5f, 0.45f, 1.4f}, 0, 0.2f, seed + 1);
}

}  // namespace

eng::MeshData treeMesh(TreeKind kind, std::uint32_t seed) {
    MeshBuilder b;
    // Mixing in the kind separates the streams: seed 1 gives 7919 for Pine, 7920 for Broadleaf.
    Rng rng(seed * 7919ULL + static_cast<std::uint64_t>(kind));
    switch (kind) {
        case TreeKind::Broadleaf: broadleaf(b, rng, seed); break;
        case TreeKind::Acacia: acacia(b, rng, seed); break;
        case TreeKind::Pine:
        default: pine(b, rng); break;
    }
    return b.build();
}

}  // namespace art
