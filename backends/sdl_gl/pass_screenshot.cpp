// Read-back of the frame just drawn, and PNG files of it (screenshots, the tests' pictures).
#include <stb_image_write.h>

#include <algorithm>

#include "backends/sdl_gl/render_context.hpp"

namespace sdlgl {

// Reads the default framebuffer and leaves it bound. Call it before the buffers are swapped, as
// the back buffer's contents are undefined afterwards.
eng::ImageData Renderer::readPixels(int width, int height) const {
    eng::ImageData img(width, height);
    if (img.empty()) return img;
    std::vector<std::uint8_t> raw(img.pixels.size());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    // OpenGL's rows start at the bottom.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Flips the rows: with height 3, image row 0 comes from raw row 2.
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.data() + static_cast<std::size_t>(height - 1 - y) * row, row, img.pixels.data() + static_cast<std::size_t>(y) * row);
    // Blending may leave any alpha in the framebuffer, so the picture is made opaque.
    for (std::size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    return img;
}

// Returns false with error filled in; on success error is left as it was.
bool writePng(const std::string& path, const eng::ImageData& image, std::string& error) {
    if (image.empty() || !image.valid()) {
        error = "no image to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.pixels.data(), image.width * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace sdlgl
