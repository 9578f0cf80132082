#pragma once
// The things on and beside the road: pickups, hazards, obstacles and cargo. Each stands on its origin
// (y = 0 is the ground) unless said otherwise, and carries its own colours in its vertices, so one plain
// material draws them all; pickups are bright enough to stand out from any terrain.
#include <cstdint>

#include "engine/render/mesh_data.hpp"

namespace art {

// A grey-brown rough rock about `size` metres across; seed changes its shape and shade.
eng::MeshData stone(std::uint32_t seed, float size = 1.0f);
// A gold coin standing on edge, its faces along z, centred on the origin (it floats and spins).
eng::MeshData coin();
// A checkpoint arch spanning `innerWidth` metres of road, one vivid colour, posts at x = ±innerWidth/2.
eng::MeshData checkpointArch(float innerWidth = 10.0f, float height = 5.5f);
// The fixed part of a gate: two striped posts `span` metres apart and the boom's hinge housing at -x.
eng::MeshData gatePosts(float span = 9.0f);
// The gate's moving boom: hinged at the origin, reaching `length` metres along +x, red and white.
eng::MeshData gateBoom(float length = 9.0f);
eng::MeshData barrel();
// A 1 m wooden crate.
eng::MeshData crate();
// A felled log lying along x, `length` metres long, centred on the origin, resting on y = 0.
eng::MeshData logPile(float length = 3.0f);
// A land mine: a red dome with spikes and a lamp on top (the renderer makes the lamp glow).
eng::MeshData mine();
// A timer pickup: a clock with a face, ticks and hands on both sides, standing on edge, faces along z,
// centred on the origin.
eng::MeshData timerPickup();

}  // namespace art
