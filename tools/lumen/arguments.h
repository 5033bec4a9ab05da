// Checking what the user typed. Each reader returns false on a bad value.
#pragma once

#include <string>

namespace lumen_tool {

// A serial of 1 to 8 hexadecimal digits, as 8 uppercase digits ("ab" gives "000000AB").
bool readSerial(const std::string& text, std::string& serial);
// A whole decimal number from `low` to `high`.
bool readNumber(const std::string& text, long low, long high, long& value);
// A colour text: 3, 6, 24 or 48 hexadecimal digits, blanks allowed between them.
bool isColour(const std::string& text);

}  // namespace lumen_tool
