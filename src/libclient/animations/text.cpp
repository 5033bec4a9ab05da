#include "animations/text.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace lumen::text {

namespace {

bool isBlank(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

}  // namespace

std::string_view nextWord(std::string_view s, std::size_t& pos) {
    while (pos < s.size() && isBlank(s[pos])) {
        ++pos;
    }
    const std::size_t start = pos;
    while (pos < s.size() && !isBlank(s[pos])) {
        ++pos;
    }
    return s.substr(start, pos - start);
}

long readLong(std::string_view s, int base) {
    // strtol needs a terminated string; the buffer keeps its capacity, so once it has grown
    // to the longest field of a parameter text later readings allocate nothing.
    thread_local std::string buffer;
    buffer.assign(s);
    return std::strtol(buffer.c_str(), nullptr, base);
}

std::int32_t readInt32(std::string_view s) {
    return static_cast<std::int32_t>(std::clamp<long>(readLong(s), INT32_MIN, INT32_MAX));
}

}  // namespace lumen::text
