/*
 * A float RGBA colour, opaque white by default, compared exactly channel by channel.
 */
#pragma once

namespace eng {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color grey() { return {0.5f, 0.5f, 0.5f, 1}; }
    // Bits above the low 24 are ignored: 0xff8000 gives r 1, g 128/255, b 0.
    static Color rgb(unsigned hex, float a = 1) {
        return {((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f, (hex & 0xff) / 255.0f, a};
    }
};

}  // namespace eng
