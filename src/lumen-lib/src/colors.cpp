// Colour texts to the bar's byte forms, and the grouped display text.
#include "lumen-lib/colors.h"

#include <cstdint>
#include <cstring>

namespace {

// Value of a digit character, without validation: only the low 8 bits of the sums matter.
std::uint32_t digitValue(unsigned char ch) {
    if (ch > 0x46)
        return ch - 0x57u;
    if (ch > 0x39)
        return ch - 0x37u;
    if (ch > 9)
        return ch - 0x30u;
    return ch;
}

// Removes the blanks of `color` in place; returns the number of characters left.
std::size_t removeBlanks(char* color) {
    const std::size_t length = std::strlen(color);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (color[i] != ' ')
            color[kept++] = color[i];
    }
    return kept;
}

// Writes the 48 (full) or 24 (packed) digits of the standard form into `digits`.
void standardise(const char* color, std::size_t length, bool full, char* digits) {
    // Positions past the compacted text read as 0.
    const auto c = [&](std::size_t i) { return i < length ? color[i] : '\0'; };
    std::size_t out = 0;
    if (length <= 5) {
        for (int led = 0; led < 8; ++led) {
            for (std::size_t ch = 0; ch < 3; ++ch) {
                digits[out++] = c(ch);
                if (full)
                    digits[out++] = c(ch);
            }
        }
    } else if (length <= 23) {
        for (int led = 0; led < 8; ++led) {
            for (std::size_t i = 0; i < 6; i += full ? 1 : 2)
                digits[out++] = c(i);
        }
    } else if (length <= 47) {
        for (std::size_t i = 0; i < 24; ++i) {
            digits[out++] = c(i);
            if (full)
                digits[out++] = c(i);
        }
    } else {
        for (std::size_t i = 0; i < 48; i += full ? 1 : 2)
            digits[out++] = c(i);
    }
}

}  // namespace

unsigned char* makeColor(char* color, bool full_length) {
    auto* result = new unsigned char[26]();
    char digits[49] = {};
    standardise(color, removeBlanks(color), full_length, digits);
    for (int k = 0; k < 24; ++k) {
        const std::uint32_t high = digitValue(static_cast<unsigned char>(digits[2 * k]));
        const std::uint32_t low = digitValue(static_cast<unsigned char>(digits[2 * k + 1]));
        result[k] = static_cast<unsigned char>((16 * high + low) & 0xFF);
    }
    return result;
}

char* makeHumanColor(char* data) {
    char* human = new char[56]();
    std::size_t in = 0;
    std::size_t out = 0;
    for (int group = 0; group < 8; ++group) {
        for (int i = 0; i < 6; ++i, ++in) {
            if (data[in] == '\0')
                return human;
            human[out++] = data[in];
        }
        if (group < 7)
            human[out++] = ' ';
    }
    return human;
}
