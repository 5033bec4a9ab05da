// Colour state of one bar: eight RGB triples and a brightness.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace lumen {

union RGB {
    struct {
        std::uint8_t r, g, b;
    };
    std::uint8_t v[3];
};

struct DeviceColor {
    RGB colors[8];
    unsigned char brightness;

    // Every LED black, brightness 255.
    DeviceColor();
    // Accepts 1, 2, 3, 6, 24 or 48 hex digits (blanks ignored); else "Invalid color string size".
    DeviceColor(const std::string& idata, unsigned char brightness);

    void set(unsigned char c);
    void set(RGB c);
    void set(unsigned int p, RGB c);
    // 48 lowercase hex digits, LED 0 red first; the brightness is not part of it.
    std::string toString() const;
};

static_assert(sizeof(DeviceColor::colors) == 24, "colours must be 24 contiguous bytes");

// Selects the two-digit output operator below.
struct Char {
    unsigned char c;
    Char(unsigned char value) : c(value) {}
};

std::ostream& operator<<(std::ostream& o, const Char& c);

}  // namespace lumen
