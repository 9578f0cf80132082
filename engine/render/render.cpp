/*
 * Answers what drawing needs from the render model: a renderer's private material, the terrain
 * height at a point, an animated pose and the camera that draws. The material copy and the clip's
 * playhead persist between calls, while height and camera are worked out afresh each time. The
 * pose goes straight to the object's transform.
 */
#include "engine/render/render.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

RenderSystem& render() { return Application::current().service<RenderSystem>("eng::render()"); }

Material& MeshRenderer::material() {
    if (!own_) {
        // Copied once: later edits to the shared material don't reach this copy, which lasts until
        // setSharedMaterial drops it.
        own_ = shared_ ? std::make_shared<Material>(*shared_) : std::make_shared<Material>();
        own_->name += " (instance)";
    }
    return *own_;
}

float TerrainData::heightAt(float x, float z) const {
    if (resolution < 2 || heights.size() < static_cast<std::size_t>(resolution) * resolution || size.x <= 0 ||
        size.z <= 0)
        return 0;
    const float fx = std::clamp(x / size.x, 0.0f, 1.0f) * static_cast<float>(resolution - 1);
    const float fz = std::clamp(z / size.z, 0.0f, 1.0f) * static_cast<float>(resolution - 1);
    // Capped so that ix + 1 stays on the grid: with resolution 5, x = size.x gives fx 4, ix 3 and
    // tx 1.
    const int ix = std::min(static_cast<int>(fx), resolution - 2);
    const int iz = std::min(static_cast<int>(fz), resolution - 2);
    const float tx = fx - static_cast<float>(ix), tz = fz - static_cast<float>(iz);
    auto h = [&](int i, int j) { return heights[static_cast<std::size_t>(j) * resolution + i]; };
    const float a = h(ix, iz) * (1 - tx) + h(ix + 1, iz) * tx;
    const float b = h(ix, iz + 1) * (1 - tx) + h(ix + 1, iz + 1) * tx;
    return a * (1 - tz) + b * tz;
}

void Animator::update() {
    if (clip.empty() || finished()) return;
    t_ += app().time().deltaTime;
    const Key* a = &clip.front();
    const Key* b = &clip.back();
    for (std::size_t i = 1; i < clip.size(); ++i)
        if (clip[i].time >= t_) {
            a = &clip[i - 1];
            b = &clip[i];
            break;
        }
    // At or past the end both keys are the same, so span is 0 and u is 1, which lands exactly on
    // the last pose.
    if (t_ >= clip.back().time) a = b;
    const float span = b->time - a->time;
    const float u = span > 0 ? std::clamp((t_ - a->time) / span, 0.0f, 1.0f) : 1.0f;
    // Slerp-free: the clips are short turns and slides, where normalised lerp is indistinguishable.
    Quat q{a->rotation.x + (b->rotation.x - a->rotation.x) * u, a->rotation.y + (b->rotation.y - a->rotation.y) * u,
           a->rotation.z + (b->rotation.z - a->rotation.z) * u, a->rotation.w + (b->rotation.w - a->rotation.w) * u};
    transform().setLocalPose(lerpUnclamped(a->position, b->position, u), q.normalized());
}

Camera* RenderSystem::activeCamera(Application& app) const {
    Camera* best = nullptr;
    auto visit = [&](Scene& s) {
        s.forEachObject([&](GameObject& o) {
            if (!o.activeInHierarchy()) return;
            for (auto* c : o.getComponents<Camera>())
                if (c->isActiveAndEnabled() && (best == nullptr || c->depth > best->depth)) best = c;
        });
    };
    // Visited first, so its camera wins a tie in depth, since the comparison above is strict.
    if (app.hasActiveScene()) visit(app.activeScene());
    visit(app.persistentScene());
    return best;
}

}  // namespace eng
