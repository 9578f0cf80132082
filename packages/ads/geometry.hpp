#pragma once
// Where ads sit on screen. Positions are in the 1280 x 720 reference screen, x to the right and y down from the
// top-left corner, the same pixels the game's UI and the immediate-mode panel use.

namespace ads {

inline constexpr float kScreenWidth = 1280.0f;
inline constexpr float kScreenHeight = 720.0f;

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;

    // Half-open, so two strips that touch never both take the same press.
    bool contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace ads
