/*
 * Checks how DeviceColor reads colour text, refuses texts of the wrong length, writes itself back
 * as 48 lower-case hex digits, and how Char pads a byte when streamed. Each accepted text is
 * compared through toString(), so one case checks reading and writing together. Refused texts must
 * raise runtime_error with one fixed message. A seeded random round trip checks that every byte
 * value survives toString() and the text constructor.
 */
#include "lumen/device_color.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <stdexcept>

namespace lumen {
namespace {

// Builds the long expected strings; a count of zero or less gives an empty string.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

struct ParseCase {
    std::string text;
    std::string expected;  // toString() of the result
};

// Lets gtest name a failing case by its input text alone, quoted and escaped so tabs and blanks
// stay visible.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class DeviceColorParse : public testing::TestWithParam<ParseCase> {};

TEST_P(DeviceColorParse, GivesColours) {
    // Brightness is passed apart from the text, so 9 must come back unchanged whatever the text
    // holds.
    const DeviceColor color(GetParam().text, 9);
    EXPECT_EQ(color.toString(), GetParam().expected);
    EXPECT_EQ(color.brightness, 9);
}

// Accepted lengths, blanks removed, are 1, 2, 3, 6, 24 and 48 digits; each short digit is a
// channel scaled by 16, so "abc" becomes a0 b0 c0 on each of the 8 LEDs.
INSTANTIATE_TEST_SUITE_P(
    AcceptedTexts, DeviceColorParse,
    testing::Values(
        // One digit: grey scaled by 16.
        ParseCase{"8", repeat("80", 24)}, ParseCase{"f", repeat("f0", 24)},
        ParseCase{"0", repeat("00", 24)},
        // Two digits: grey.
        ParseCase{"00", repeat("00", 24)}, ParseCase{"7a", repeat("7a", 24)},
        // Three and six digits: one colour for every LED.
        ParseCase{"f00", repeat("f00000", 8)}, ParseCase{"abc", repeat("a0b0c0", 8)},
        ParseCase{"ff0000", repeat("ff0000", 8)}, ParseCase{"ff 00 00", repeat("ff0000", 8)},
        ParseCase{" 1 2 3 ", repeat("102030", 8)},
        // 24 digits: one digit per channel, LED by LED.
        ParseCase{"0123456789abcdef01234567", "00102030405060708090a0b0c0d0e0f00010203040506070"},
        // 48 digits, also with blanks anywhere.
        ParseCase{"ff1001" + repeat("000000", 7), "ff1001" + repeat("000000", 7)},
        ParseCase{" ff10 01 " + repeat("00 0000", 7) + " ", "ff1001" + repeat("000000", 7)},
        // Upper case reads like lower case.
        ParseCase{"ABC", repeat("a0b0c0", 8)},
        // Non-hex characters end their field; a field without digits is 0.
        ParseCase{"zz0000", repeat("000000", 8)}, ParseCase{"1z", repeat("01", 24)},
        ParseCase{"-1", repeat("ff", 24)},
        // A tab is not a blank: it counts toward the length and converts to nothing.
        ParseCase{"f\t0", repeat("f00000", 8)}));

class DeviceColorReject : public testing::TestWithParam<std::string> {};

// Texts of any other length, counting tabs and newlines but not blanks, must throw before any
// colour is produced.
TEST_P(DeviceColorReject, RaisesInvalidSize) {
    try {
        DeviceColor color(GetParam(), 255);
        FAIL() << "accepted '" << GetParam() << "' as " << color.toString();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid color string size");
    }
}

// "   " counts as empty; "\tf00" and "f00\n" are four characters long, so they fail where "f00"
// passes.
INSTANTIATE_TEST_SUITE_P(WrongLengths, DeviceColorReject,
                         testing::Values("", "   ", "abcd", "12345", "1234567",
                                         std::string(23, 'a'), std::string(47, 'a'),
                                         std::string(49, 'a'), "\tf00", "f00\n"));

// A default DeviceColor is 8 black LEDs at brightness 255.
TEST(DeviceColorDefault, BlackAtFullBrightness) {
    const DeviceColor color;
    EXPECT_EQ(color.toString(), std::string(48, '0'));
    EXPECT_EQ(color.brightness, 255);
}

// Seed 7 keeps the sequence the same on every run; the cast keeps the low 8 bits of each draw, and
// memcmp covers the whole colors array.
TEST(DeviceColorText, RoundTripsEveryByte) {
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        DeviceColor color;
        for (RGB& led : color.colors) {
            for (std::uint8_t& channel : led.v) {
                channel = static_cast<std::uint8_t>(random());
            }
        }
        const std::string text = color.toString();
        ASSERT_EQ(text.size(), 48u);
        ASSERT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
        const DeviceColor back(text, 1);
        ASSERT_EQ(std::memcmp(back.colors, color.colors, sizeof color.colors), 0) << text;
    }
}

// LED 0 comes first in the text and red comes first within an LED.
TEST(DeviceColorText, LedOrderRedFirst) {
    DeviceColor color;
    color.set(0, RGB{{255, 16, 1}});
    color.set(7, RGB{{0, 0, 0xab}});
    EXPECT_EQ(color.toString(), "ff1001" + repeat("000000", 6) + "0000ab");
}

// Char pads to two characters only: 0 gives "00" and 5 gives "05", while decimal 200 stays "200",
// and std::hex is honoured.
TEST(DeviceColorChar, PadsBelowSixteenInAnyBase) {
    std::ostringstream hex;
    hex << std::hex << Char(0) << Char(5) << Char(16) << Char(255);
    EXPECT_EQ(hex.str(), "000510ff");
    std::ostringstream dec;
    dec << Char(5) << ' ' << Char(200);
    EXPECT_EQ(dec.str(), "05 200");
}

}  // namespace
}  // namespace lumen
