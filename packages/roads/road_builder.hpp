#pragma once
// The road builder: turns a route into road objects, the way a road package would. Each road object is
// one stretch of the road with a renderer (its material starts as the road material and becomes the
// object's own copy when a script changes it), a solid surface collider, and lane markings. Along both
// sides, just past the shoulders, "ground" trigger volumes: leaving the road is passing into one. Bridges
// raise the road over water on ramps; the route's own heights make hills.
#include <vector>

#include "engine/engine.hpp"
#include "engine/render/image.hpp"
#include "packages/roads/route.hpp"

namespace roads {

struct Stretch {
    float from = 0, to = 0;
};

// A stretch where one side (or both) has no ground volumes, because water lies there instead.
struct SideGap {
    float from = 0, to = 0;
    int side = 0;  // +1 the driver's left, -1 the right, 0 both
};

struct RoadDesign {
    float width = 8;  // surface, shoulders included
    std::vector<Stretch> threeLanes;
    std::vector<Stretch> bridges;
    std::vector<SideGap> noGround;
    float bridgeHeight = 2.0f;
    float rampLength = 18;
    float chunkLength = 60;       // one road object per stretch of this length
    float groundPiece = 12;       // length of one ground volume
    float groundWidth = 3;        // across
    float groundMargin = 0.5f;    // between the road's edge and the volume: the body may overhang a little
    float metresPerTexture = 8;   // along the road, for the texture's v
    eng::MaterialPtr material;    // the road surface
    // The road's one set of painted lines, all drawn here (the surface texture carries none): solid edge
    // lines edgeLineInset in from each edge; on a three-lane stretch, dashed lines between the lanes (at
    // half a lane either side of the centre); elsewhere a dashed centre line in centreLineColour.
    eng::MaterialPtr markings;    // lane lines (unlit); the lines' own colours multiply it
    float edgeLineInset = 0.45f;
    float laneWidth = 3.0f;
    eng::Rgba8 centreLineColour{255, 196, 30, 255};
    eng::MaterialPtr structure;   // embankments, bridge rails and pillars
    std::string groundTag = "ground";
};

struct BuiltRoad {
    std::vector<eng::GameObject*> roads;   // the road objects, in order along the route
    std::vector<eng::GameObject*> ground;  // the ground volumes
};

// How high the road's surface lies above the route's own height at a distance (bridges and ramps).
float liftAt(const RoadDesign& design, float distance);
// The surface point at a distance and offset.
eng::Vec3 surfaceAt(const Route& route, const RoadDesign& design, float distance, float offset);

// Makes the road objects as children of parent.
BuiltRoad buildRoad(eng::Scene& scene, eng::GameObject& parent, const Route& route, const RoadDesign& design);

}  // namespace roads
