// The first window's size on a display of a given usable size: as asked where it fits, else the largest
// of its shape that does.
#include <gtest/gtest.h>

#include "backends/sdl_gl/window.hpp"

namespace {

TEST(WindowFit, TheWishedSizeShrinksKeepingItsShapeToFitTheDisplay) {
    struct Case {
        int w, h, maxW, maxH, wantW, wantH;
    };
    const Case cases[] = {
        {1280, 720, 1920, 1040, 1280, 720},  // fits: as asked
        {1280, 720, 1280, 720, 1280, 720},   // exactly
        {1280, 720, 800, 600, 800, 450},     // narrower: the width decides
        {1280, 720, 1366, 700, 1244, 700},   // a task bar takes the height: the height decides
        {1280, 720, 1024, 768, 1024, 576},
        {1280, 720, 0, 0, 1280, 720},        // the driver does not say: as asked
        {1280, 720, 100, 50, 160, 90},       // a bogus bound never makes the window vanish
    };
    for (const Case& c : cases) {
        int w = c.w, h = c.h;
        sdlgl::fitToDisplay(w, h, c.maxW, c.maxH);
        EXPECT_EQ(w, c.wantW) << c.maxW << "x" << c.maxH;
        EXPECT_EQ(h, c.wantH) << c.maxW << "x" << c.maxH;
    }
}

}  // namespace
