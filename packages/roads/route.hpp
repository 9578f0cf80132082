#pragma once
// A road's route: a smooth curve through control points (Catmull-Rom, so it passes through each one),
// sampled by arc length. Everything along a road is placed by distance along the route and a sideways
// offset, positive to the driver's left.
#include <vector>

#include "engine/core/math.hpp"

namespace roads {

struct Frame {
    eng::Vec3 position;
    eng::Vec3 tangent;  // unit, the direction of travel
    eng::Vec3 left;     // unit, horizontal, to the driver's left (up x tangent)
    float distance = 0;
};

class Route {
public:
    Route() = default;
    // At least two control points; consecutive points must differ.
    explicit Route(std::vector<eng::Vec3> controlPoints, float sampleStep = 0.5f);

    float length() const { return length_; }
    bool empty() const { return samples_.size() < 2; }
    // The frame at a distance along the route (clamped to 0..length).
    Frame at(float distance) const;
    // The point at a distance and a sideways offset (positive: driver's left).
    eng::Vec3 place(float distance, float offset) const;
    // The distance along the route of the point nearest to p (horizontally). With a hint, only the
    // stretch within `window` metres of it is searched, so a route that comes back near itself does not
    // confuse a driver who knows roughly where it is.
    float closestDistance(const eng::Vec3& p, float hint = -1, float window = 40) const;
    // Signed horizontal offset of p from the centre line at distance d (positive: left).
    float offsetOf(const eng::Vec3& p, float d) const;
    // The same from the frame at d, for a caller that needs that frame too.
    static float offsetOf(const eng::Vec3& p, const Frame& f);
    // Heading change per metre at d, in radians (positive: turning left), over a short stretch.
    float curvature(float d, float span = 6) const;
    const std::vector<Frame>& samples() const { return samples_; }
    const std::vector<eng::Vec3>& controlPoints() const { return points_; }

private:
    std::vector<eng::Vec3> points_;
    std::vector<Frame> samples_;
    float length_ = 0;
    float stride_ = 0;  // the longest horizontal gap between consecutive samples (a little over)
};

}  // namespace roads
