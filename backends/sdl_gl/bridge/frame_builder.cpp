// Index: the world (camera and look, the walk over the scene's objects, terrain, fire), then the interface
// (placement, images, texts, the immediate-mode panel, focus, ads).
#include "backends/sdl_gl/bridge/frame_builder.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <typeinfo>

#include "engine/core/object.hpp"
#include "engine/core/scene.hpp"

namespace sdlgl {

namespace {

Colour colourOf(const eng::Color& c) { return {c.r, c.g, c.b, c.a}; }

// The share of a glow that an emissive material adds to its lit colour.
constexpr float kEmissiveGlow = 0.45f;

float luminance(const Colour& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

Colour greyedOut(Colour c) {
    const float l = luminance(c);
    const float k = 0.7f;
    return {c.r + (l - c.r) * k, c.g + (l - c.g) * k, c.b + (l - c.b) * k, c.a};
}

FillMethod fillOf(eng::FillMethod m) {
    switch (m) {
        case eng::FillMethod::Horizontal:
            return FillMethod::Horizontal;
        case eng::FillMethod::Vertical:
            return FillMethod::Vertical;
        case eng::FillMethod::Radial360:
            return FillMethod::Radial360;
        case eng::FillMethod::None:
            break;
    }
    return FillMethod::None;
}

bool coversReference(const eng::Rect& r) {
    return r.x <= 0.5f && r.y <= 0.5f && r.x + r.w >= eng::kReferenceWidth - 0.5f &&
           r.y + r.h >= eng::kReferenceHeight - 0.5f;
}

std::uint32_t seedOf(const void* p) {
    auto v = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    v ^= v >> 29;
    v *= 0xbf58476d1ce4e5b9ULL;
    return static_cast<std::uint32_t>(v >> 40);
}

}  // namespace

// ---- The world ----

// An object's world pose as the engine composes it: position through the parent's rotation and scale,
// rotations multiplied, scales multiplied component by component.
struct FrameBuilder::Pose {
    eng::Vec3 position{};
    eng::Quat rotation{};
    eng::Vec3 scale{1, 1, 1};
    Pose child(const eng::Transform& t) const {
        return {position + rotation * t.localPosition().mul(scale), rotation * t.localRotation(),
                scale.mul(t.localScale())};
    }
};

FrameBuilder::FrameBuilder(ResourceCache& cache, const FontAtlas* fonts, BridgeHooks hooks)
    : cache_(cache), fonts_(fonts), hooks_(std::move(hooks)) {}

void FrameBuilder::build(eng::Application& app, int width, int height, DrawList& out) {
    out.clear();
    out.time = app.time().unscaledTime;
    buildWorld(app, width, height, out);
    buildUi(app, width, height, out.ui);
}

void FrameBuilder::buildWorld(eng::Application& app, int width, int height, DrawList& out) {
    eng::RenderSystem* rs = app.system<eng::RenderSystem>();
    eng::Camera* cam = rs != nullptr ? rs->activeCamera(app) : nullptr;
    out.draw3d = cam != nullptr;
    if (cam == nullptr) return;
    const eng::RenderSettings& look = rs->settings;

    const eng::Transform& t = cam->transform();
    const eng::Vec3 eye = t.position();
    const eng::Quat rot = t.rotation();
    CameraView& v = out.camera;
    const float aspect = height > 0 && width > 0 ? static_cast<float>(width) / static_cast<float>(height) : 16.0f / 9.0f;
    v.view = Mat4::lookAt(eye, eye + rot * eng::Vec3{0, 0, 1}, rot * eng::Vec3{0, 1, 0});
    // The field of view is vertical, as on the reference screen; a window narrower than 16:9 (4:3, a
    // phone held upright) widens it so that it keeps the reference's sideways view: the road's edges and
    // the showcase's truck stay in the picture.
    float fov = cam->fieldOfView;
    constexpr float kReferenceAspect = 16.0f / 9.0f;
    if (aspect < kReferenceAspect) {
        const float half = std::tan(fov * 0.5f * eng::kDegToRad) * kReferenceAspect / aspect;
        fov = std::min(2.0f * std::atan(half) / eng::kDegToRad, 120.0f);
    }
    v.projection = Mat4::perspective(fov, aspect, cam->nearClip, cam->farClip);
    v.position = eye;
    v.fogColour = colourOf(look.fogColor);
    v.fogStart = look.fogStart;
    v.fogEnd = std::min(look.fogEnd, cam->farClip);
    v.skyTop = colourOf(look.skyTop);
    v.skyHorizon = colourOf(look.skyHorizon);
    v.sunDirection = -look.sunDirection;  // the model gives the way the light travels; the renderer, where it comes from
    v.sunColour = colourOf(look.sunColor);
    v.ambientSky = colourOf(look.ambient);
    // Light bounced off the ground: the sky's ambient, dimmer and a little warmer.
    v.ambientGround = {look.ambient.r * 0.62f, look.ambient.g * 0.56f, look.ambient.b * 0.5f, 1};
    out.sky.dome = cache_.mesh(hooks_.skyDome);

    const Pose root;
    if (app.hasActiveScene())
        for (eng::GameObject* o : app.activeScene().roots()) walk(*o, root, out);
    for (eng::GameObject* o : app.persistentScene().roots()) walk(*o, root, out);
    if (hooks_.decorate) hooks_.decorate(app, cache_, out);
}

void FrameBuilder::walk(eng::GameObject& o, const Pose& parent, DrawList& out) {
    if (!o.activeSelf() || o.destroyed()) return;
    const Pose pose = parent.child(o.transform());
    for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        const eng::Component& component = *c;  // (typeid of a call result: clang warns)
        const std::type_info& type = typeid(component);
        if (type == typeid(eng::MeshRenderer)) {
            const auto& r = static_cast<const eng::MeshRenderer&>(*c);
            const MeshHandle mesh = cache_.mesh(r.mesh);
            if (!mesh) continue;
            static const eng::Material kPlain;
            const eng::Material& m = r.drawMaterial() != nullptr ? *r.drawMaterial() : kPlain;
            MeshDraw d;
            d.mesh = mesh;
            d.model = Mat4::trs(pose.position, pose.rotation, pose.scale);
            d.tint = colourOf(m.color);
            d.texture = cache_.texture(m.mainTexture, TextureUse::World);
            d.uvOffset = m.mainTextureOffset;
            d.uvScale = m.mainTextureScale;
            d.smoothness = m.smoothness;
            switch (m.shading) {
                case eng::Shading::Lit:
                    d.shading = Shading::Lit;
                    break;
                case eng::Shading::Unlit:
                    d.shading = Shading::Unlit;
                    break;
                case eng::Shading::Emissive:
                    d.shading = Shading::Lit;
                    d.emissive = {m.color.r, m.color.g, m.color.b, kEmissiveGlow};
                    break;
                case eng::Shading::Transparent:
                    d.shading = m.mainTexture ? Shading::Water : Shading::Unlit;
                    break;
            }
            if (hooks_.adjustMesh) hooks_.adjustMesh(o, r, d);
            (m.shading == eng::Shading::Transparent ? out.transparent : out.opaque).push_back(d);
        } else if (type == typeid(eng::Terrain)) {
            const auto& tr = static_cast<const eng::Terrain&>(*c);
            if (!tr.terrainData) continue;
            TerrainDraw td;
            td.mesh = cache_.terrainMesh(tr.terrainData);
            if (!td.mesh) continue;
            td.model = Mat4::trs(pose.position, pose.rotation, pose.scale);
            td.splat = cache_.terrainSplat(tr.terrainData);
            const auto& layers = tr.terrainData->terrainLayers();
            td.layerCount = static_cast<int>(std::min<std::size_t>(layers.size(), td.layers.size()));
            for (int i = 0; i < td.layerCount; ++i) {
                const eng::TerrainLayer& l = layers[static_cast<std::size_t>(i)];
                TerrainLayer& dl = td.layers[static_cast<std::size_t>(i)];
                dl.texture = cache_.texture(l.diffuseTexture, TextureUse::World);
                dl.tileSize = l.tileSize;
                dl.tileOffset = l.tileOffset;
                dl.smoothness = l.smoothness;
                dl.metallic = l.metallic;
            }
            out.terrains.push_back(td);
        } else if (type == typeid(eng::FireEffect)) {
            const auto& f = static_cast<const eng::FireEffect&>(*c);
            FireDraw fd;
            fd.position = pose.position;
            fd.radius = f.size * 0.22f;
            fd.height = f.size * 0.8f;
            fd.seed = static_cast<float>(seedOf(&f) % 1000) / 1000.0f;
            out.fires.push_back(fd);
        }
    }
    for (eng::GameObject* ch : o.children()) walk(*ch, pose, out);
}

// ---- The interface ----

UiPlacement placeUiObject(const eng::GameObject& o) {
    UiPlacement p;
    const auto* r = o.getComponent<eng::UiRect>();
    if (r == nullptr) return p;
    p.rect = r->screenRect();
    eng::Vec2 centre = p.rect.center();
    for (const eng::GameObject* a = &o; a != nullptr; a = a->parent()) {
        if (const auto* b = a->getComponent<eng::Button>(); b != nullptr && b->enabled()) {
            if (b->held) p.rect.y += kPressedDrop;
            if (!b->interactable) p.locked = true;
        }
        const auto* ar = a->getComponent<eng::UiRect>();
        if (ar == nullptr) break;
        const float angle = a->transform().localRotation().eulerAngles().z;
        if (std::fabs(angle) > 1e-3f && a != &o) {
            // Turning the ancestor carries this object round the ancestor's centre.
            const eng::Vec2 pivot = ar->screenRect().center();
            const float rad = angle * eng::kDegToRad, cs = std::cos(rad), sn = std::sin(rad);
            const float dx = centre.x - pivot.x, dy = centre.y - pivot.y;
            centre = {pivot.x + dx * cs - dy * sn, pivot.y + dx * sn + dy * cs};
        }
        p.rotation += angle;
        if (a->getComponent<eng::Canvas>() != nullptr) break;
    }
    const eng::Vec2 was = r->screenRect().center();
    p.rect.x += centre.x - was.x;
    p.rect.y += centre.y - was.y;
    p.rotation = std::fmod(p.rotation, 360.0f);
    return p;
}

void FrameBuilder::addImage(const eng::Image& img, eng::Rect r, float rotation, bool locked, const UiRect& window,
                            std::vector<UiCommand>& out) {
    Colour c = colourOf(img.color);
    if (locked) c = greyedOut(c);
    if (c.a <= 0.001f || r.w <= 0 || r.h <= 0) return;
    UiRect rect{r.x, r.y, r.w, r.h};
    // What covers the reference screen covers the whole window, margins included.
    if (coversReference(r) && rotation == 0) rect = window;
    const FillMethod fill = fillOf(img.fillMethod);
    const float amount = img.fillAmount();
    if (fill != FillMethod::None && amount <= 0) return;
    const TextureHandle tex = cache_.texture(img.sprite, TextureUse::Ui);
    const float border = tex && hooks_.sliceBorder ? hooks_.sliceBorder(*img.sprite) : 0.0f;
    const float radius = std::max(img.cornerRadius, 0.0f);

    // A straight fill of a rounded shape: the shape itself, shortened from where the fill starts, so its
    // rounded end travels with the fill.
    const bool straight = fill == FillMethod::Horizontal || fill == FillMethod::Vertical;
    if (straight && (border > 0 || (!tex && radius > 0))) {
        if (fill == FillMethod::Horizontal) {
            rect.w *= amount;
        } else {
            rect.y += rect.h * (1 - amount);
            rect.h *= amount;
        }
    }
    const bool rounded = straight ? (border > 0 || (!tex && radius > 0)) : fill == FillMethod::None;
    if (!tex) {
        if (rounded && rotation == 0) {
            out.push_back(UiPanel{rect, c, radius});
            return;
        }
        UiImage plain;
        plain.rect = rect;
        plain.colour = c;
        plain.fill = rounded ? FillMethod::None : fill;
        plain.fillAmount = amount;
        plain.fillClockwise = img.fillClockwise;
        plain.rotationDegrees = rotation;
        out.push_back(plain);
        return;
    }
    UiImage u;
    u.rect = rect;
    u.texture = tex;
    u.colour = c;
    u.rotationDegrees = rotation;
    if (border > 0 && rounded) {
        // The sprite's corner (about its border less the anti-aliased margin) drawn at the image's radius,
        // and never so large that two corners overlap.
        const float texelRadius = std::max(border - 2, 1.0f);
        float scale = radius > 0 ? radius / texelRadius : 1.0f;
        scale = std::min(scale, std::min(rect.w, rect.h) / (2 * border));
        u.sliceBorder = border;
        u.sliceScale = std::max(scale, 0.01f);
    } else {
        u.fill = straight && border > 0 ? FillMethod::None : fill;
        u.fillAmount = amount;
        u.fillClockwise = img.fillClockwise;
        // Radial fills start at the top, as a clock's hand does.
        u.fillOrigin = fill == FillMethod::Radial360 ? 2 : 0;
    }
    out.push_back(u);
}

void FrameBuilder::addText(const eng::Text& t, eng::Rect r, std::vector<UiCommand>& out) const {
    if (t.text.empty() || t.color.a <= 0.001f || t.fontSize <= 0) return;
    UiText u;
    u.text = t.text;
    u.rect = {r.x, r.y, r.w, r.h};
    u.size = t.fontSize;
    u.colour = colourOf(t.color);
    u.face = t.bold ? FontFace::Bold : FontFace::Regular;
    u.align = t.alignment == eng::TextAlign::Left ? TextAlign::Left
              : t.alignment == eng::TextAlign::Right ? TextAlign::Right
                                                      : TextAlign::Centre;
    if (fonts_ != nullptr) {
        const float width = fonts_->measure(u.text, u.size, u.face).width;
        if (width > r.w + 0.5f && t.shrinkToFit < 1 && width > 0) {
            // A one-line label drawn smaller rather than broken in the middle of a word.
            const float floor = std::max(t.shrinkToFit, 0.1f) * u.size;
            u.size = std::max(floor, u.size * r.w / width * 0.98f);
        }
        u.wrap = fonts_->measure(u.text, u.size, u.face).width > r.w + 0.5f;
    }
    const float line = fonts_ != nullptr ? fonts_->lineHeight(u.face, u.size) : u.size * 1.2f;
    // A box with room for several lines is a column that fills from the top (a typed briefing must not
    // move as it grows); a box for a line or two keeps its text in the middle.
    u.valign = r.h >= 4 * line ? TextVAlign::Top : TextVAlign::Middle;
    // Light text gets a soft shadow, so it reads over a bright world as well as on a dark card.
    if (luminance(u.colour) > 0.6f) {
        u.shadowColour = {0, 0, 0, 0.35f * u.colour.a};
        u.shadowOffset = {0, std::max(1.0f, u.size / 18)};
    }
    out.push_back(u);
}

void FrameBuilder::buildUi(eng::Application& app, int width, int height, std::vector<UiCommand>& out) {
    const UiViewport vp = uiViewport(width, height);
    const UiRect window = width > 0 && height > 0 ? vp.window(width, height) : UiRect{0, 0, 1280, 720};
    eng::UiSystem* ui = app.system<eng::UiSystem>();
    if (ui != nullptr) {
        for (eng::GameObject* o : ui->drawOrder(app)) {
            const UiPlacement p = placeUiObject(*o);
            for (const auto& c : o->components()) {
                if (!c->enabled()) continue;
                const eng::Component& component = *c;  // (typeid of a call result: clang warns)
                const std::type_info& type = typeid(component);
                if (type == typeid(eng::Image))
                    addImage(static_cast<const eng::Image&>(*c), p.rect, p.rotation, p.locked, window, out);
                else if (type == typeid(eng::Text))
                    addText(static_cast<const eng::Text&>(*c), p.rect, out);
            }
        }
        // The immediate-mode panel: plain slate buttons over the game's own interface.
        for (const eng::UiSystem::GuiButton& g : ui->guiButtons()) {
            const UiRect r{g.rect.x, g.rect.y, g.rect.w, g.rect.h};
            out.push_back(UiPanel{r, {0.24f, 0.29f, 0.36f, 0.94f}, std::min(12.0f, std::min(r.w, r.h) * 0.3f), 0,
                                  {1, 1, 1, 0.25f}, 1.5f});
            UiText t;
            t.text = g.caption;
            t.rect = r;
            t.size = std::clamp(r.h * 0.45f, 12.0f, 28.0f);
            t.align = TextAlign::Centre;
            t.valign = TextVAlign::Middle;
            t.face = FontFace::Bold;
            if (fonts_ != nullptr) t.wrap = fonts_->measure(t.text, t.size, t.face).width > r.w;
            out.push_back(t);
        }
    }
    // The ring only round a button that could be pressed now: one under a panel that covers it takes no
    // focus, and its ring must not show through that panel.
    const eng::Button* focus = ui != nullptr ? ui->focus().focused() : nullptr;
    const bool focusReachable = focus != nullptr && focus->gameObject().activeInHierarchy() && ui != nullptr &&
                                focus->gameObject().getComponent<eng::UiRect>() != nullptr &&
                                ui->hitTest(app, focus->gameObject().getComponent<eng::UiRect>()->screenRect().center())
                                        .button == focus;
    if (focusReachable) {
        const UiPlacement p = placeUiObject(focus->gameObject());
        const float m = 6;
        const UiRect r{p.rect.x - m, p.rect.y - m, p.rect.w + 2 * m, p.rect.h + 2 * m};
        float radius = 24;
        if (const auto* img = focus->gameObject().getComponent<eng::Image>()) radius = img->cornerRadius + m;
        out.push_back(UiPanel{r, {0, 0, 0, 0}, radius, 0, {1, 1, 1, 0.95f}, 4});
    }
    if (hooks_.ads) drawAdOverlay(hooks_.ads(app), window, out);
}

}  // namespace sdlgl
