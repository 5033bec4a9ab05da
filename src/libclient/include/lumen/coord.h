// A grid coordinate for the animations, with 16-bit arithmetic, and its "x,y" text reader.
#pragma once

#include <cstdint>
#include <string>

namespace lumen {

struct Coord {
    union {
        struct {
            std::int16_t x, y;
        };
        std::int16_t v[2];
    };

    Coord() : x(0), y(0) {}
    Coord(std::int16_t x, std::int16_t y) : x(x), y(y) {}

    // Component-wise; results are truncated to 16 bits.
    Coord operator*(const Coord& o) const;
    Coord operator+(const Coord& o) const;
    // Index in a grid whose rows are `w` long: x + w * y, truncated to 16 bits.
    std::int16_t lin(std::int16_t w) const;
    // 0 <= x < w and 0 <= y < h.
    bool valid(int w, int h) const;
};

// Reads "x,y" (each as strtol base 0, truncated to 16 bits). Without a comma it writes
// "Coord parse error " and the text to stderr and both components take the leading number.
void parse(const std::string& v, Coord& target);

}  // namespace lumen
