// Reads the words and numbers of one command line in place, without copying the line.
#pragma once

#include <cstddef>
#include <string_view>

namespace lumend {

class Words {
  public:
    explicit Words(std::string_view line) : _line(line) {}

    // The next white-space-separated word; empty when none is left.
    std::string_view next();
    // Reads an unsigned decimal number the way a formatted stream extraction does: an optional
    // sign (a minus wraps around), then digits up to the first non-digit. False when there is
    // no number or it does not fit; the position is then unspecified.
    bool nextUnsigned(unsigned& value);
    // Everything after the last word or number read, unchanged (leading blanks included).
    std::string_view rest() const { return _line.substr(_pos); }

  private:
    void skipSpace();

    std::string_view _line;
    std::size_t _pos = 0;
};

}  // namespace lumend
