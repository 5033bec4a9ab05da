// Reading helpers shared by the animations' parameter parsers. They work on views of the
// parameter text so that an animation re-reading its text on every step allocates nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace lumen::text {

// The next white-space separated word at or after `pos`, which moves past it; an empty view
// when none is left.
std::string_view nextWord(std::string_view s, std::size_t& pos);

// Calls f(word) for every white-space separated word of `s`, in order.
template <class F>
void forEachWord(std::string_view s, F&& f) {
    std::size_t pos = 0;
    for (std::string_view w = nextWord(s, pos); !w.empty(); w = nextWord(s, pos)) {
        f(w);
    }
}

// The number that `s` begins with, read as strtol reads it in `base` (0: decimal, 0x
// hexadecimal or leading-0 octal); text that begins with no number reads as 0.
long readLong(std::string_view s, int base = 0);

// readLong in base 0, limited to the 32-bit range.
std::int32_t readInt32(std::string_view s);

}  // namespace lumen::text
