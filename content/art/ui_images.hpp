#pragma once
// Images for the interface, white on transparent so the UI tints them with any colour. Edges are
// anti-aliased in the alpha channel. The rounded shapes are meant to be drawn nine-sliced: their corner
// radius is the slice border, so they stretch to any size without bending the corners.
#include "engine/render/image.hpp"

namespace art {

struct SlicedImage {
    eng::ImageData image;
    int border = 0;  // texels on every side that do not stretch
};

// A rounded card for panels: flat white.
SlicedImage uiCard(int radius = 24);
// A button face: a soft top-to-bottom gradient and a darker lip along the bottom edge, so it reads as
// raised; the pressed look is the renderer's (tint darker, drawn lower).
SlicedImage uiButton(int radius = 28);
// A filled circle, for round buttons and radial fills.
eng::ImageData uiCircle(int size = 128);
// A ring (circle outline) `thickness` texels wide.
eng::ImageData uiRing(int size = 128, float thickness = 12);
// A padlock, shown on locked buttons.
eng::ImageData uiLock(int size = 64);
// A loading spinner: twelve dots fading round the circle (the UI turns it).
eng::ImageData uiSpinner(int size = 64);

}  // namespace art
