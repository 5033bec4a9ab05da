// Diagnostics on standard error. Each message leaves in one write, so that the lines of the
// command thread, animation threads and feeders never interleave.
#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>

namespace lumen {

namespace detail {

inline void append(std::string& text, std::string_view part) {
    text += part;
}
inline void append(std::string& text, const char* part) {
    text += part;
}
inline void append(std::string& text, char part) {
    text += part;
}
// An address as the standard streams print it: 0 for null, else 0x and hex digits.
void append(std::string& text, const void* address);

template <class Number, class = std::enable_if_t<std::is_integral_v<Number>>>
void append(std::string& text, Number number) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end);
}

void write(const std::string& text);

}  // namespace detail

// Writes the parts, text and numbers, as one message; the caller adds any line end.
template <class... Parts>
void message(const Parts&... parts) {
    thread_local std::string text;
    text.clear();
    (detail::append(text, parts), ...);
    detail::write(text);
}

}  // namespace lumen
