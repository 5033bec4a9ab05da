/*
 * Converts value texts for the widgets, mapping anything outside the unsigned 32-bit range to a
 * value the caller chooses.
 */
#include "widget_args.h"

#include <cstdlib>
#include <limits>

namespace lumen {

std::uint32_t readValue(const std::string& text, std::uint32_t outOfRange) {
    const long value = std::strtol(text.c_str(), nullptr, 0);
    if (value < 0 ||
        static_cast<unsigned long>(value) > std::numeric_limits<std::uint32_t>::max()) {
        return outOfRange;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace lumen
