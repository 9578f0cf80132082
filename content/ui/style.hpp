#pragma once
// The look of the game's interface, in one place: sizes on the 1280 x 720 reference screen and the
// palette. Panels are rounded, slightly translucent dark cards over the world; buttons are bright
// rounded rectangles, darker while held and grey with a lock mark while they cannot be pressed.
#include "engine/render/color.hpp"

namespace content::ui {

// Type sizes, in reference pixels: readable at arm's length on a phone.
inline constexpr float kTitleText = 64;
inline constexpr float kHeadingText = 40;
inline constexpr float kButtonText = 32;
inline constexpr float kBodyText = 24;

// The smallest side of anything a finger presses (about 48 density-independent pixels on a phone), and
// the gap kept between two such targets.
inline constexpr float kMinTarget = 96;
inline constexpr float kTargetGap = 16;

inline constexpr float kCardRadius = 24;
inline constexpr float kButtonRadius = 18;

// Where the ad banner sits (bottom centre, the standard 320 x 50): the interface keeps its controls out
// of it, since the banner takes the presses inside its rectangle.
inline constexpr float kBannerWidth = 320;
inline constexpr float kBannerHeight = 50;

namespace palette {
inline const eng::Color card = eng::Color::rgb(0x1c2430, 0.86f);
inline const eng::Color cardOpaque = eng::Color::rgb(0x1c2430);  // a card over other panels: nothing reads through
inline const eng::Color cover = eng::Color::rgb(0x05080c, 0.62f);  // dims the screen behind a prompt
inline const eng::Color backdrop = eng::Color::rgb(0x121a24);     // opaque: loading screens
inline const eng::Color clear = eng::Color::rgb(0x000000, 0.0f);  // takes presses, draws nothing
inline const eng::Color text = eng::Color::rgb(0xf4f6f8);
inline const eng::Color textDim = eng::Color::rgb(0xaab4c0);
inline const eng::Color textDark = eng::Color::rgb(0x1b1f24);
inline const eng::Color accent = eng::Color::rgb(0xffb01f);   // the game's orange-gold
inline const eng::Color good = eng::Color::rgb(0x39c46a);
inline const eng::Color bad = eng::Color::rgb(0xf0504a);
inline const eng::Color track = eng::Color::rgb(0x0c1118, 0.9f);
}  // namespace palette

}  // namespace content::ui
