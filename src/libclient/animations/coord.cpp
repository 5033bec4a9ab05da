/*
 * Componentwise Coord arithmetic whose results wrap to 16 bits, a row-major linear index, a bounds
 * test, and reading of "x,y" text into a Coord for the animations' parameter parsers.
 */
#include "lumen/coord.h"

#include "animations/coord_reader.h"
#include "animations/text.h"
#include "lumen/message.h"

namespace lumen {

namespace {

std::int16_t trunc16(int value) {
    return static_cast<std::int16_t>(value);
}

}  // namespace

Coord Coord::operator*(const Coord& o) const {
    return Coord(trunc16(x * o.x), trunc16(y * o.y));
}

Coord Coord::operator+(const Coord& o) const {
    return Coord(trunc16(x + o.x), trunc16(y + o.y));
}

// Linear index x + w*y, wrapped to 16 bits: (2,3) with w=4 gives 14.
std::int16_t Coord::lin(std::int16_t w) const {
    return trunc16(x + w * y);
}

bool Coord::valid(int w, int h) const {
    return x >= 0 && x < w && y >= 0 && y < h;
}

void parseCoord(std::string_view v, Coord& target) {
    const std::size_t comma = v.find(',');
    // Without a comma both components take the one number, so "5" gives 5,5.
    if (comma == std::string_view::npos) {
        message("Coord parse error ", v, '\n');
        target.x = target.y = static_cast<std::int16_t>(text::readLong(v));
        return;
    }
    target.x = static_cast<std::int16_t>(text::readLong(v.substr(0, comma)));
    target.y = static_cast<std::int16_t>(text::readLong(v.substr(comma + 1)));
}

void parse(const std::string& v, Coord& target) {
    parseCoord(v, target);
}

}  // namespace lumen
