/*
 * Helpers that check argument text character by character and report a bad value with false
 * instead of throwing.
 */
#include "arguments.h"

#include <cctype>
#include <cstdlib>

namespace lumen_tool {
namespace {

bool isHex(char c) {
    // isxdigit is undefined for negative char values other than EOF, hence the cast to unsigned
    // char.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

bool readSerial(const std::string& text, std::string& serial) {
    if (text.empty() || text.size() > 8)
        return false;
    // The zero padding goes first and the digits are appended after it, so "ab" gives 000000 then
    // AB.
    serial = std::string(8 - text.size(), '0');
    for (char c : text) {
        if (!isHex(c))
            return false;
        serial += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return true;
}

bool readNumber(const std::string& text, long low, long high, long& value) {
    // At most nine digits keeps the value below 10^9, within any long, before strtol runs; signs
    // and blanks fail the digit check.
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    value = std::strtol(text.c_str(), nullptr, 10);
    return value >= low && value <= high;
}

bool isColour(const std::string& text) {
    std::size_t digits = 0;
    for (char c : text) {
        if (c == ' ')
            continue;
        if (!isHex(c))
            return false;
        ++digits;
    }
    return digits == 3 || digits == 6 || digits == 24 || digits == 48;
}

}  // namespace lumen_tool
