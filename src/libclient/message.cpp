/*
 * Formats addresses for message() and hands each finished message to standard error in a single
 * fwrite call.
 */
#include "lumen/message.h"

#include <cstdint>
#include <cstdio>

namespace lumen::detail {

void append(std::string& text, const void* address) {
    if (address == nullptr) {
        text += '0';
        return;
    }
    text += "0x";
    char digits[24];
    // The address as an unpadded integer in lowercase hex digits.
    const auto end =
        std::to_chars(digits, digits + sizeof digits, reinterpret_cast<std::uintptr_t>(address), 16)
            .ptr;
    text.append(digits, end);
}

void write(const std::string& text) {
    // Standard error is unbuffered: one call, one write.
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace lumen::detail
