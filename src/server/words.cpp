/*
 * Scans one command line with a cursor that only moves forward. Each reader skips white space,
 * consumes its token and leaves the cursor just after it, which is where rest() begins.
 */
#include "words.h"

#include <limits>

namespace lumend {

namespace {

// The C locale's white space: blank, \t, \n, \v, \f, \r.
bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void Words::skipSpace() {
    while (_pos < _line.size() && isSpace(_line[_pos])) {
        ++_pos;
    }
}

std::string_view Words::next() {
    skipSpace();
    const std::size_t start = _pos;
    while (_pos < _line.size() && !isSpace(_line[_pos])) {
        ++_pos;
    }
    // At the end of the line start equals the cursor, so the word is empty.
    return _line.substr(start, _pos - start);
}

bool Words::nextUnsigned(unsigned& value) {
    skipSpace();
    bool negative = false;
    if (_pos < _line.size() && (_line[_pos] == '-' || _line[_pos] == '+')) {
        negative = _line[_pos] == '-';
        ++_pos;
    }
    if (_pos >= _line.size() || !isDigit(_line[_pos])) {
        return false;
    }
    constexpr unsigned long long max = std::numeric_limits<unsigned>::max();
    unsigned long long magnitude = 0;
    bool overflow = false;
    for (; _pos < _line.size() && isDigit(_line[_pos]); ++_pos) {
        magnitude = magnitude * 10 + static_cast<unsigned>(_line[_pos] - '0');
        // Once the value passes the unsigned maximum it is held there, so later digits cannot
        // overflow the wider type. With a 32-bit unsigned, "4294967296" still has all its digits
        // consumed and returns false.
        overflow = overflow || magnitude > max;
        if (overflow) {
            magnitude = max;
        }
    }
    if (overflow) {
        return false;
    }
    const auto u = static_cast<unsigned>(magnitude);
    // Unsigned negation wraps, so "-1" yields the largest unsigned value and "-0" yields 0.
    value = negative ? 0u - u : u;
    return true;
}

}  // namespace lumend
