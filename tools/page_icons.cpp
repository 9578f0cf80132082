// Draws the game's icon for the installable page: page_icons DIR SIZE... writes DIR/icon-SIZE.png for
// each size. The browser build runs it under node (cmake/web_app.cmake); the sizes are those the page's
// manifest names.
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "content/art/app_icon.hpp"
#include "content/assets.hpp"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: page_icons DIR SIZE...\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (end == argv[i] || *end != '\0' || size < 16 || size > 1024) {
            std::fprintf(stderr, "page_icons: '%s' is not a size from 16 to 1024 pixels\n", argv[i]);
            return 2;
        }
        const eng::ImageData icon = art::appIcon(static_cast<int>(size), content::kArtSeed);
        const std::string path = dir + "/icon-" + std::to_string(size) + ".png";
        if (stbi_write_png(path.c_str(), icon.width, icon.height, 4, icon.pixels.data(), icon.width * 4) == 0) {
            std::fprintf(stderr, "page_icons: cannot write '%s'\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
