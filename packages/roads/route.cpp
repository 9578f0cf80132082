#include "packages/roads/route.hpp"

#include <algorithm>
#include <cmath>

namespace roads {

namespace {

// Gives p1 at t = 0 and p2 at t = 1. p0 and p3 only shape the slopes there, so adjoining segments
// share a tangent where they meet.
eng::Vec3 catmullRom(const eng::Vec3& p0, const eng::Vec3& p1, const eng::Vec3& p2, const eng::Vec3& p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

// Travel along +z gives +x. A vertical tangent has no horizontal left, so a fixed direction
// replaces normalising a vector of almost no length.
eng::Vec3 horizontalLeft(const eng::Vec3& tangent) {
    const eng::Vec3 l = eng::Vec3{0, 1, 0}.cross(tangent);
    const eng::Vec3 flat{l.x, 0, l.z};
    return flat.length() > 1e-6f ? flat.normalized() : eng::Vec3{0, 0, 1};
}

}  // namespace

Route::Route(std::vector<eng::Vec3> controlPoints, float sampleStep) : points_(std::move(controlPoints)) {
    if (points_.size() < 2) return;
    // Dense points along the curve, then resampled at even arc length.
    std::vector<eng::Vec3> dense;
    const std::size_t n = points_.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const eng::Vec3& p1 = points_[i];
        const eng::Vec3& p2 = points_[i + 1];
        const eng::Vec3 p0 = i == 0 ? p1 * 2.0f - p2 : points_[i - 1];
        const eng::Vec3 p3 = i + 2 < n ? points_[i + 2] : p2 * 2.0f - p1;
        const int steps = std::max(4, static_cast<int>((p2 - p1).length() / (sampleStep * 0.5f)));
        for (int s = 0; s < steps; ++s) dense.push_back(catmullRom(p0, p1, p2, p3, static_cast<float>(s) / steps));
    }
    dense.push_back(points_.back());

    std::vector<float> cum(dense.size(), 0);
    for (std::size_t i = 1; i < dense.size(); ++i) cum[i] = cum[i - 1] + (dense[i] - dense[i - 1]).length();
    length_ = cum.back();
    const int count = std::max(2, static_cast<int>(std::ceil(length_ / sampleStep)) + 1);
    std::size_t j = 0;
    for (int k = 0; k < count; ++k) {
        const float d = length_ * static_cast<float>(k) / static_cast<float>(count - 1);
        while (j + 2 < dense.size() && cum[j + 1] < d) ++j;
        const float span = cum[j + 1] - cum[j];
        const float u = span > 0 ? std::clamp((d - cum[j]) / span, 0.0f, 1.0f) : 0.0f;
        Frame f;
        f.position = eng::lerpUnclamped(dense[j], dense[j + 1], u);
        f.distance = d;
        samples_.push_back(f);
    }
    for (std::size_t k = 0; k < samples_.size(); ++k) {
        const std::size_t a = k == 0 ? 0 : k - 1;
        const std::size_t b = k + 1 < samples_.size() ? k + 1 : k;
        samples_[k].tangent = (samples_[b].position - samples_[a].position).normalized();
        samples_[k].left = horizontalLeft(samples_[k].tangent);
    }
    for (std::size_t k = 1; k < samples_.size(); ++k) {
        const double dx = double(samples_[k].position.x) - samples_[k - 1].position.x;
        const double dz = double(samples_[k].position.z) - samples_[k - 1].position.z;
        stride_ = std::max(stride_, static_cast<float>(std::sqrt(dx * dx + dz * dz)));
    }
    stride_ = stride_ * 1.001f + 1e-4f;  // never less than the true gap, whatever the rounding
}

Frame Route::at(float distance) const {
    if (samples_.empty()) return {};
    const float d = std::clamp(distance, 0.0f, length_);
    const float step = length_ / static_cast<float>(samples_.size() - 1);
    // Even spacing lets a division find the segment. The cap keeps i + 1 valid when d equals the
    // full length.
    const std::size_t i = std::min(static_cast<std::size_t>(d / step), samples_.size() - 2);
    const float u = std::clamp((d - samples_[i].distance) / step, 0.0f, 1.0f);
    const Frame& a = samples_[i];
    const Frame& b = samples_[i + 1];
    Frame f;
    f.position = eng::lerpUnclamped(a.position, b.position, u);
    f.tangent = eng::lerpUnclamped(a.tangent, b.tangent, u).normalized();
    f.left = horizontalLeft(f.tangent);
    f.distance = d;
    return f;
}

eng::Vec3 Route::place(float distance, float offset) const {
    const Frame f = at(distance);
    return f.position + f.left * offset;
}

float Route::closestDistance(const eng::Vec3& p, float hint, float window) const {
    if (samples_.size() < 2) return 0;
    std::size_t lo = 0, hi = samples_.size() - 1;
    const float step = length_ / static_cast<float>(samples_.size() - 1);
    if (hint >= 0) {
        hint = std::min(hint, length_);
        window = std::clamp(window, 0.0f, length_);
        lo = static_cast<std::size_t>(std::max(0.0f, (hint - window) / step));
        hi = std::min(samples_.size() - 1, static_cast<std::size_t>((hint + window) / step) + 1);
        lo = std::min(lo, hi);  // a hint past the end (a stale one, a longer route's) searches the end
    }
    // Any sample's distance bounds the nearest one's: the one at the hint (where the truck most likely is)
    // lets the scan skip the far part of the stretch before it as well as after it.
    std::size_t seed = (lo + hi) / 2;
    if (hint >= 0)
        seed = std::clamp(static_cast<std::size_t>(hint / step), lo, hi);
    const eng::Vec3 ds = samples_[seed].position - p;
    float best = 1e30f, bestRoot = std::sqrt(ds.x * ds.x + ds.z * ds.z);
    std::size_t bi = lo;
    for (std::size_t i = lo; i <= hi;) {
        const eng::Vec3 d = samples_[i].position - p;
        const float dd = d.x * d.x + d.z * d.z;
        if (dd < best) {
            best = dd;
            bestRoot = std::min(bestRoot, std::sqrt(dd));
            bi = i;
        }
        // Consecutive samples lie at most stride_ apart, so the k-th sample on is at least
        // |d| - k * stride_ away: those that cannot come nearer than the best (with a centimetre to spare
        // for rounding) are skipped, and the nearest sample found is the one a full scan finds.
        const float gap = std::sqrt(dd) - bestRoot - 0.01f;
        const float skip = gap > stride_ ? std::floor(gap / stride_) : 0.0f;
        i += 1 + static_cast<std::size_t>(std::min(skip, static_cast<float>(hi - i + 1)));
    }
    // Refine on the segment on either side of the nearest sample.
    float bestD = samples_[bi].distance;
    best = 1e30f;
    for (std::size_t i = bi > 0 ? bi - 1 : 0; i < std::min(bi + 1, samples_.size() - 1); ++i) {
        const eng::Vec3 a = samples_[i].position, b = samples_[i + 1].position;
        const eng::Vec3 ab{b.x - a.x, 0, b.z - a.z}, ap{p.x - a.x, 0, p.z - a.z};
        const float len2 = ab.dot(ab);
        const float u = len2 > 0 ? std::clamp(ap.dot(ab) / len2, 0.0f, 1.0f) : 0.0f;
        const eng::Vec3 q = ap - ab * u;
        const float dd = q.dot(q);
        if (dd < best) {
            best = dd;
            bestD = samples_[i].distance + (samples_[i + 1].distance - samples_[i].distance) * u;
        }
    }
    return bestD;
}

float Route::offsetOf(const eng::Vec3& p, float d) const {
    return offsetOf(p, at(d));
}

float Route::offsetOf(const eng::Vec3& p, const Frame& f) {
    const eng::Vec3 v{p.x - f.position.x, 0, p.z - f.position.z};
    return v.dot(f.left);
}

float Route::curvature(float d, float span) const {
    const Frame a = at(d - span * 0.5f), b = at(d + span * 0.5f);
    const float ha = std::atan2(a.tangent.x, a.tangent.z), hb = std::atan2(b.tangent.x, b.tangent.z);
    // Headings of 3.1 and -3.1 differ by -6.2, though the real change is about 0.083; the loops
    // below bring it back within half a turn.
    float dh = hb - ha;
    while (dh > 3.14159265f) dh -= 6.2831853f;
    while (dh < -3.14159265f) dh += 6.2831853f;
    // Near the route's ends both distances are clamped, so this can be shorter than span.
    const float len = b.distance - a.distance;
    // atan2(x, z) grows turning towards +x from +z, which is a right turn for y up: flip for "left".
    return len > 0 ? -dh / len : 0;
}

}  // namespace roads
