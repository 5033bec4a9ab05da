// Helpers shared by the widgets: reading creator arguments and value texts.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

namespace lumen {

// Reads one whitespace-separated field into `field`; on failure `field` keeps its value and
// false is returned, so that a chain of reads leaves every later field untouched too.
template <class T>
bool readField(std::istream& in, T& field) {
    T value{};
    if (!(in >> value)) {
        return false;
    }
    field = value;
    return true;
}

// A value text converted as strtol with base 0 does (no digits give 0). Numbers outside the
// unsigned 32-bit range, negative ones included, give `outOfRange`.
std::uint32_t readValue(const std::string& text, std::uint32_t outOfRange);

}  // namespace lumen
