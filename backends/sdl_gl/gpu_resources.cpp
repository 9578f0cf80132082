// Meshes and textures on the GPU: uploaded into the renderer's slot pools, released, checked.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "backends/sdl_gl/render_context.hpp"

namespace sdlgl {

using namespace detail;

// The vertex array goes to the GPU as raw bytes, and fillMesh uses this size as the stride, so
// padding or an added field has to stop the build: 12 + 12 + 8 + 4 = 36.
static_assert(sizeof(eng::MeshVertex) == 36, "MeshVertex is uploaded as it is: 3 + 3 + 2 floats and 4 bytes");
// Eight floats come before the colour, 8 * 4 = 32 bytes.
static_assert(offsetof(eng::MeshVertex, colour) == 32);

// ---- Meshes ----

namespace {

// Sorts the triangles of a big mesh into a grid of chunks over x-z (small meshes stay one chunk).
std::vector<std::uint32_t> chunked(const eng::MeshData& m, std::vector<Chunk>& chunks) {
    // Only reached with a mesh that passed meshUsable, so front() exists and every index is in
    // range.
    const std::size_t tris = m.indices.size() / 3;
    eng::Bounds b{m.vertices.front().position, m.vertices.front().position};
    for (const eng::MeshVertex& v : m.vertices) {
        b.min = {std::min(b.min.x, v.position.x), std::min(b.min.y, v.position.y), std::min(b.min.z, v.position.z)};
        b.max = {std::max(b.max.x, v.position.x), std::max(b.max.y, v.position.y), std::max(b.max.z, v.position.z)};
    }
    // The side of the grid grows with the square root of the triangle count: five times
    // kChunkTriangles gives sqrt(5) = 2.24, rounded up to 3, so 9 cells. The cap of 8 keeps a mesh
    // to at most 64 chunks.
    const int n = tris <= kChunkTriangles ? 1 : std::clamp(static_cast<int>(std::ceil(std::sqrt(static_cast<double>(tris) / kChunkTriangles))), 2, 8);
    // A mesh that is flat along x or z has no extent there; the floor keeps the divisions below
    // finite.
    const float sx = std::max(b.max.x - b.min.x, 1e-6f), sz = std::max(b.max.z - b.min.z, 1e-6f);
    std::vector<std::vector<std::uint32_t>> cells(static_cast<std::size_t>(n * n));
    for (std::size_t t = 0; t < tris; ++t) {
        const eng::Vec3 c = (m.vertices[m.indices[t * 3]].position + m.vertices[m.indices[t * 3 + 1]].position +
                             m.vertices[m.indices[t * 3 + 2]].position) / 3.0f;
        // A triangle goes whole into the cell of its centroid, so none is split or drawn twice.
        // With n = 4 and an extent of 100, a centroid 60 from the minimum gives 2.4, cell 2; one
        // exactly on the maximum gives 4 and is clamped to 3.
        const int cx = std::clamp(static_cast<int>((c.x - b.min.x) / sx * static_cast<float>(n)), 0, n - 1);
        const int cz = std::clamp(static_cast<int>((c.z - b.min.z) / sz * static_cast<float>(n)), 0, n - 1);
        auto& cell = cells[static_cast<std::size_t>(cz * n + cx)];
        cell.insert(cell.end(), {m.indices[t * 3], m.indices[t * 3 + 1], m.indices[t * 3 + 2]});
    }
    std::vector<std::uint32_t> out;
    out.reserve(m.indices.size());
    chunks.clear();
    for (const auto& cell : cells) {
        // Skipping empty cells makes cell[0] below valid and leaves no chunk that draws nothing.
        if (cell.empty()) continue;
        Chunk ch;
        // Counted in indices, not bytes; drawChunks multiplies by the index size. Chunks follow
        // each other without gaps, which is what lets it merge neighbours into one draw.
        ch.first = static_cast<GLsizei>(out.size());
        ch.count = static_cast<GLsizei>(cell.size());
        // Taken from the vertices rather than from the grid cell, because triangles may reach over
        // the edge of their cell and would otherwise be culled while still in view.
        ch.bounds = {m.vertices[cell[0]].position, m.vertices[cell[0]].position};
        for (std::uint32_t i : cell) {
            const eng::Vec3& p = m.vertices[i].position;
            ch.bounds.min = {std::min(ch.bounds.min.x, p.x), std::min(ch.bounds.min.y, p.y), std::min(ch.bounds.min.z, p.z)};
            ch.bounds.max = {std::max(ch.bounds.max.x, p.x), std::max(ch.bounds.max.y, p.y), std::max(ch.bounds.max.z, p.z)};
        }
        out.insert(out.end(), cell.begin(), cell.end());
        chunks.push_back(ch);
    }
    return out;
}

// Fills the GL objects that uploadMesh has just created, then the slot's draw data. The vertex
// array stays bound throughout, so it records the attribute layout and the index buffer, and
// drawing later needs only glBindVertexArray.
void fillMesh(MeshSlot& s, const eng::MeshData& m) {
    glBindVertexArray(s.vao);
    glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(eng::MeshVertex)),
                 m.vertices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(eng::MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(eng::MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(eng::MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(eng::MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    // Normalised: the bytes 0..255 reach the shader as 0..1.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(eng::MeshVertex, colour)));
    // This binding belongs to the bound vertex array, so it has to come after
    // glBindVertexArray(s.vao) and before the array is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.ibo);
    // Only the order of the triangles changes; the indices still refer to the vertices as uploaded
    // above.
    const std::vector<std::uint32_t> indices = chunked(m, s.chunks);
    // The narrowing relies on indexWidth() choosing Bits16 only when every index fits. indexType
    // must match the buffer, since the draws take both the element type and the byte offsets from
    // it.
    if (m.indexWidth() == eng::IndexWidth::Bits16) {
        std::vector<std::uint16_t> small(indices.begin(), indices.end());
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(small.size() * 2), small.data(), GL_STATIC_DRAW);
        s.indexType = GL_UNSIGNED_SHORT;
    } else {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
        s.indexType = GL_UNSIGNED_INT;
    }
    // Unbound so that a later index buffer binding cannot replace the one recorded here.
    glBindVertexArray(0);
    s.indexCount = static_cast<GLsizei>(indices.size());
    // The bounds of the vertices themselves, whatever the caller left in m.bounds.
    s.bounds = s.chunks.front().bounds;
    // The union of the chunks' boxes. A vertex that no triangle uses does not widen it, as the
    // chunks only look at indexed vertices.
    for (const Chunk& c : s.chunks) {
        s.bounds.min = {std::min(s.bounds.min.x, c.bounds.min.x), std::min(s.bounds.min.y, c.bounds.min.y), std::min(s.bounds.min.z, c.bounds.min.z)};
        s.bounds.max = {std::max(s.bounds.max.x, c.bounds.max.x), std::max(s.bounds.max.y, c.bounds.max.y), std::max(s.bounds.max.z, c.bounds.max.z)};
    }
}

// Guards fillMesh, which takes the front of both the vertex list and the chunk list and looks
// vertices up by index unchecked. On failure, why receives a phrase that completes the caller's
// "cannot upload ...".
bool meshUsable(const eng::MeshData& m, std::string& why) {
    if (m.vertices.empty() || m.indices.empty()) {
        why = "a mesh without triangles";
        return false;
    }
    if (!m.indicesValid()) {
        why = "a mesh whose indices are not whole triangles of its " + std::to_string(m.vertices.size()) + " vertices";
        return false;
    }
    return true;
}

}  // namespace

// Checks before it acquires a slot, so a rejected mesh is reported, returns an empty handle and
// leaves the pool untouched.
MeshHandle Renderer::uploadMesh(const eng::MeshData& m) {
    std::string why;
    if (!meshUsable(m, why)) {
        impl_->report("cannot upload " + why);
        return {};
    }
    Impl& d = *impl_;
    const MeshHandle h = d.meshes.acquire();
    MeshSlot& s = *d.meshes.get(h);
    glGenVertexArrays(1, &s.vao);
    glGenBuffers(1, &s.vbo);
    glGenBuffers(1, &s.ibo);
    fillMesh(s, m);
    return h;
}

// A handle that no longer finds a slot is ignored, so releasing twice does nothing. The GL objects
// go first, while the slot still holds their names; the slot is then cleared before the pool gets
// it back.
void Renderer::releaseMesh(MeshHandle h) {
    Impl& d = *impl_;
    MeshSlot* s = d.meshes.get(h);
    if (!s) return;
    glDeleteVertexArrays(1, &s->vao);
    glDeleteBuffers(1, &s->vbo);
    glDeleteBuffers(1, &s->ibo);
    *s = {};
    d.meshes.release(h);
}

bool Renderer::valid(MeshHandle h) const { return impl_->meshOf(h) != nullptr; }

// A handle without a live mesh gives default bounds, so a caller that must tell the two apart asks
// valid() first.
eng::Bounds Renderer::bounds(MeshHandle h) const {
    const MeshSlot* s = impl_->meshOf(h);
    return s ? s->bounds : eng::Bounds{};
}

// ---- Textures ----

namespace {

// The next mipmap level of a w x h image with `channels` bytes a texel: each texel the mean of the 2 x 2
// texels above it (an odd last row or column folds into its neighbour). Done here rather than by glGenerateMipmap,
// which on llvmpipe compiles a shader the first time it runs (a sixth of a second) and on GPUs may
// filter differently from one driver to the next.
std::vector<std::uint8_t> halve(const std::vector<std::uint8_t>& src, int w, int h, int channels, int& nw, int& nh) {
    // Sizes round down but never reach 0: 5 x 1 becomes 2 x 1, which lets a long thin image go on
    // shrinking to 1 x 1.
    nw = std::max(1, w / 2);
    nh = std::max(1, h / 2);
    std::vector<std::uint8_t> dst(static_cast<std::size_t>(nw) * static_cast<std::size_t>(nh) * static_cast<std::size_t>(channels));
    for (int y = 0; y < nh; ++y) {
        // The clamp matters when h is 1: both rows are then row 0, and the mean counts its texels
        // twice. The same holds for the columns when w is 1.
        const int y0 = std::min(y * 2, h - 1), y1 = std::min(y * 2 + 1, h - 1);
        for (int x = 0; x < nw; ++x) {
            const int x0 = std::min(x * 2, w - 1), x1 = std::min(x * 2 + 1, w - 1);
            for (int c = 0; c < channels; ++c) {
                auto at = [&](int xx, int yy) {
                    return static_cast<int>(src[(static_cast<std::size_t>(yy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(xx)) *
                                                    static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)]);
                };
                const int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                // Adding 2 rounds to nearest instead of down: a sum of 7 gives 9 / 4 = 2. The
                // largest sum, 1020, gives 255, so the cast cannot overflow.
                dst[(static_cast<std::size_t>(y) * static_cast<std::size_t>(nw) + static_cast<std::size_t>(x)) * static_cast<std::size_t>(channels) +
                    static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return dst;
}

// Reads s.options, so the caller stores them first. All parameters go to the texture bound here,
// which stays bound to the active unit on return.
void fillTexture(TextureSlot& s, const eng::ImageData& img, float anisotropy) {
    glBindTexture(GL_TEXTURE_2D, s.id);
    // Rows are tightly packed. With the default alignment of 4, a one-channel image 5 texels wide
    // would be read as if each row took 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const TextureOptions& o = s.options;
    const int channels = o.alphaOnly ? 1 : 4;
    std::vector<std::uint8_t> level;
    if (o.alphaOnly) {
        level.resize(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height));
        // The source has four bytes a pixel with alpha last.
        for (std::size_t i = 0; i < level.size(); ++i) level[i] = img.pixels[i * 4 + 3];
        // Sampled as a colour, an alpha-only texture is white with its alpha.
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        // The four swizzle enums are consecutive, so R + i walks through R, G, B and A.
        for (int i = 0; i < 4; ++i) glTexParameteri(GL_TEXTURE_2D, static_cast<GLenum>(GL_TEXTURE_SWIZZLE_R + i), swizzle[i]);
    } else {
        level = img.pixels;
    }
    const GLint internal = o.alphaOnly ? GL_R8 : GL_RGBA8;
    const GLenum format = o.alphaOnly ? GL_RED : GL_RGBA;
    int w = img.width, h = img.height, lod = 0;
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, level.data());
    // Each level is made from the one before, down to 1 x 1: 8 x 2 gives 4 x 1, 2 x 1 and 1 x 1,
    // ending with lod = 3.
    while (o.mipmaps && (w > 1 || h > 1)) {
        int nw, nh;
        level = halve(level, w, h, channels, nw, nh);
        w = nw;
        h = nh;
        glTexImage2D(GL_TEXTURE_2D, ++lod, internal, w, h, 0, format, GL_UNSIGNED_BYTE, level.data());
    }
    // GL expects levels up to this number; naming the last one uploaded makes the texture
    // complete, also when it has level 0 alone.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, lod);
    const GLint wrap = o.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, o.linear ? GL_LINEAR : GL_NEAREST);
    // GL's default minifying filter reads mipmaps, so a texture without them needs a plain filter
    // set explicitly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    o.mipmaps ? (o.linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST)
                              : (o.linear ? GL_LINEAR : GL_NEAREST));
    if (o.mipmaps && anisotropy > 1) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
    s.width = img.width;
    s.height = img.height;
}

}  // namespace

// Pixels are checked before anything is created, so a refused image costs no slot and returns an
// empty handle.
TextureHandle Renderer::uploadTexture(const eng::ImageData& img, const TextureOptions& options) {
    if (img.empty() || !img.valid()) {
        impl_->report("cannot upload an image of " + std::to_string(img.width) + " x " + std::to_string(img.height) +
               " with " + std::to_string(img.pixels.size()) + " bytes of pixels");
        return {};
    }
    Impl& d = *impl_;
    d.uiCache.valid = false;  // the cache knows textures by their GL names, which the driver reuses
    const TextureHandle h = d.textures.acquire();
    TextureSlot& s = *d.textures.get(h);
    glGenTextures(1, &s.id);
    // Has to precede fillTexture, which takes format, filters and wrapping from the slot.
    s.options = options;
    fillTexture(s, img, d.anisotropy);
    return h;
}

// Follows the same order as releaseMesh, and a dead handle is ignored. The UI cache is dropped as
// well, since the deleted GL name may come back for another texture.
void Renderer::releaseTexture(TextureHandle h) {
    Impl& d = *impl_;
    TextureSlot* s = d.textures.get(h);
    if (!s) return;
    glDeleteTextures(1, &s->id);
    *s = {};
    d.textures.release(h);
    d.uiCache.valid = false;
}

bool Renderer::valid(TextureHandle h) const { return impl_->textureOf(h) != nullptr; }

}  // namespace sdlgl
