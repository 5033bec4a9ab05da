// Diagnostics of the animations on standard error. Each message leaves in one write, so that
// the lines of several animation threads and of the daemon never interleave.
#pragma once

#include <charconv>
#include <iostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace lumen::text {

inline void append(std::string& text, std::string_view part) {
    text += part;
}
inline void append(std::string& text, const char* part) {
    text += part;
}
inline void append(std::string& text, char part) {
    text += part;
}

template <class Number, class = std::enable_if_t<std::is_integral_v<Number>>>
void append(std::string& text, Number number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end);
}

template <class... Parts>
void message(const Parts&... parts) {
    thread_local std::string text;
    text.clear();
    (append(text, parts), ...);
    std::cerr.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace lumen::text
