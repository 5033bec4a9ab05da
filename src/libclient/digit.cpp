#include <limits>
#include <sstream>
#include <stdexcept>

#include "lumen/widgets.h"
#include "widget_args.h"

namespace lumen {

// Bit 24 - (row * 5 + column) is a lit pixel; row 0 is the top, column 0 the left.
const std::uint32_t digitMask[10] = {0x1F8C63F, 0x0610847, 0x1F0FE1F, 0x1F0BC3F, 0x118FC21,
                                     0x1F87C3F, 0x1E87E3F, 0x0F08888, 0x1F8FE3F, 0x1F8FC2F};

namespace {

constexpr unsigned int glyphSide = 5;

bool pixel(std::uint32_t pattern, unsigned int x, unsigned int y) {
    return (pattern >> (x * glyphSide + y)) & 1u;
}

// Builds a pattern whose pixel (x, y) is the old pattern's pixel at from(x, y).
template <class Source>
std::uint32_t remap(std::uint32_t pattern, Source from) {
    std::uint32_t result = 0;
    for (unsigned int x = 0; x < glyphSide; ++x) {
        for (unsigned int y = 0; y < glyphSide; ++y) {
            const auto [fx, fy] = from(x, y);
            if (pixel(pattern, fx, fy)) {
                result |= 1u << (x * glyphSide + y);
            }
        }
    }
    return result;
}

struct Cell {
    unsigned int x, y;
};

}  // namespace

Digit::Digit(Group& group, unsigned int firstDev, unsigned int firstLed, bool rotate, bool swapx,
             bool swapy)
    : Region(group, firstDev, firstDev + glyphSide - 1, firstLed, firstLed + glyphSide - 1),
      Combiner(static_cast<Region&>(*this)),
      rotate(rotate),
      swapx(swapx),
      swapy(swapy) {
    set(0);
}

void Digit::set(unsigned int value) {
    if (value > 9) {
        throw std::runtime_error("Digit value must be between 0 and 9");
    }
    // Mirror the table's bit order so that bit (row * 5 + column) is the pixel.
    const std::uint32_t glyph = digitMask[value];
    std::uint32_t res = 0;
    for (unsigned int i = 0; i < glyphSide * glyphSide; ++i) {
        if ((glyph >> i) & 1u) {
            res |= 1u << (glyphSide * glyphSide - 1 - i);
        }
    }
    if (rotate) {
        res = remap(res, [](unsigned int x, unsigned int y) { return Cell{y, x}; });
    }
    if (swapx) {
        res = remap(res, [](unsigned int x, unsigned int y) { return Cell{4 - x, y}; });
    }
    if (swapy) {
        res = remap(res, [](unsigned int x, unsigned int y) { return Cell{x, 4 - y}; });
    }
    setDataBinary(res);
}

void Digit::setData(const std::string& v) {
    // Anything out of range, however large, is refused rather than wrapped onto a digit.
    set(readValue(v, std::numeric_limits<std::uint32_t>::max()));
}

Combiner* makeDigit(Group& g, const std::string&, const std::string& args) {
    std::istringstream in(args);
    unsigned int firstDev = 0;
    unsigned int firstLed = 0;
    bool rotate = false;
    bool swapx = false;
    bool swapy = false;
    readField(in, firstDev) && readField(in, firstLed) && readField(in, rotate) &&
        readField(in, swapx) && readField(in, swapy);
    return new Digit(g, firstDev, firstLed, rotate, swapx, swapy);
}

const CombinerFactory::mapped_type unesed_reg_Digit = combinerFactory()["Digit"] = {
    "(firstDev firstLed rotate swapx swapy) One digit from 0 to 9", makeDigit};

}  // namespace lumen
