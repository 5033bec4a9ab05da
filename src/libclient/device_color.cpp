#include "lumen/device_color.h"

#include <cstdlib>
#include <stdexcept>

namespace lumen {

namespace {

// Converts text[pos, pos + len) like strtol in base 16 (a field without digits gives 0) and
// keeps the low 8 bits. Fields are at most two characters, so a small buffer holds them.
unsigned char hexField(const std::string& text, std::size_t pos, std::size_t len) {
    char field[3] = {};
    text.copy(field, len, pos);
    return static_cast<unsigned char>(std::strtol(field, nullptr, 16));
}

// A one-digit channel is scaled to the full range: f gives 240.
unsigned char shortChannel(const std::string& text, std::size_t pos) {
    return static_cast<unsigned char>(hexField(text, pos, 1) * 16);
}

}  // namespace

DeviceColor::DeviceColor() : brightness(255) {
    set(static_cast<unsigned char>(0));
}

DeviceColor::DeviceColor(const std::string& idata, unsigned char brightness)
    : brightness(brightness) {
    // Only the space character is a blank here; other white space counts toward the length.
    std::string data;
    data.reserve(idata.size());
    for (char ch : idata) {
        if (ch != ' ') {
            data.push_back(ch);
        }
    }

    switch (data.size()) {
        case 1:
            set(shortChannel(data, 0));
            break;
        case 2:
            set(hexField(data, 0, 2));
            break;
        case 3:
            set(RGB{{shortChannel(data, 0), shortChannel(data, 1), shortChannel(data, 2)}});
            break;
        case 6:
            set(RGB{{hexField(data, 0, 2), hexField(data, 2, 2), hexField(data, 4, 2)}});
            break;
        case 24:
            for (unsigned int i = 0; i < 8; ++i) {
                set(i, RGB{{shortChannel(data, 3 * i), shortChannel(data, 3 * i + 1),
                            shortChannel(data, 3 * i + 2)}});
            }
            break;
        case 48:
            for (unsigned int i = 0; i < 8; ++i) {
                set(i, RGB{{hexField(data, 6 * i, 2), hexField(data, 6 * i + 2, 2),
                            hexField(data, 6 * i + 4, 2)}});
            }
            break;
        default:
            throw std::runtime_error("Invalid color string size");
    }
}

void DeviceColor::set(unsigned char c) {
    for (RGB& led : colors) {
        led.r = led.g = led.b = c;
    }
}

void DeviceColor::set(RGB c) {
    for (RGB& led : colors) {
        led = c;
    }
}

void DeviceColor::set(unsigned int p, RGB c) {
    colors[p] = c;
}

std::string DeviceColor::toString() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(48, '0');
    std::size_t out = 0;
    for (const RGB& led : colors) {
        for (std::uint8_t channel : led.v) {
            text[out++] = digits[channel >> 4];
            text[out++] = digits[channel & 0x0f];
        }
    }
    return text;
}

std::ostream& operator<<(std::ostream& o, const Char& c) {
    if (c.c < 16) {
        o << '0';
    }
    return o << static_cast<unsigned int>(c.c);
}

}  // namespace lumen
