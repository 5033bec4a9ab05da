// Colour texts: makeColor's four forms in both lengths, and makeHumanColor's grouping.
#include "lumen-lib/colors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

std::string repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// The 26-byte result of makeColor as uppercase hex.
std::string converted(std::string text, bool full) {
    std::unique_ptr<unsigned char[]> bytes(makeColor(text.data(), full));
    std::string hex;
    char pair[3];
    for (int i = 0; i < 26; ++i) {
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        hex += pair;
    }
    return hex;
}

struct ColorCase {
    const char* text;
    bool full;
    std::string expected;  // the first 24 (full) or 12 (packed) bytes, as hex
};

void PrintTo(const ColorCase& c, std::ostream* out) {
    *out << '"' << c.text << (c.full ? "\" full" : "\" packed");
}

const std::string k48 = "123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0";

const ColorCase kColorCases[] = {
    {"F80", true, repeat("FF8800", 8)},
    {"F80", false, repeat("F80F80", 4)},
    {"ff8000", true, repeat("FF8000", 8)},
    {"ff8000", false, repeat("F80F80", 4)},
    {"FF 80 00", true, repeat("FF8000", 8)},
    {"FF 80 00", false, repeat("F80F80", 4)},
    {"000", true, repeat("00", 24)},
    {"abc", true, repeat("AABBCC", 8)},
    {"F00000000000000000000000", true, "FF" + repeat("00", 23)},
    {"0123456789abcdefFEDCBA98", true, "00112233445566778899AABBCCDDEEFFFFEEDDCCBBAA9988"},
    {"0123456789abcdefFEDCBA98", false, "0123456789ABCDEFFEDCBA98"},
    {k48.c_str(), true, k48},
    {k48.c_str(), false, "13579BDF13579BDF13579BDF"},
    // Lengths between two forms are read as the shorter form.
    {"1234567", true, repeat("123456", 8)},
    {"123456789012345678901234567890", true, "112233445566778899001122334455667788990011223344"},
    // Fewer than three characters: the missing ones count as 0, blanks or not.
    {"F", true, repeat("FF0000", 8)},
    {" F ", true, repeat("FF0000", 8)},
    {"  F7", true, repeat("FF7700", 8)},
    // No validation: "g" counts as 16, so "gg" makes 16 * 16 + 16.
    {"g00", true, repeat("100000", 8)},
};

class MakeColor : public ::testing::TestWithParam<ColorCase> {};

TEST_P(MakeColor, GivesTheBytesOfItsForm) {
    const ColorCase& c = GetParam();
    const std::string padding(2 * (c.full ? 2 : 14), '0');  // the rest of the 26 bytes is 0
    EXPECT_EQ(converted(c.text, c.full), c.expected + padding)
        << "\"" << c.text << "\" full=" << c.full;
}

INSTANTIATE_TEST_SUITE_P(Colors, MakeColor, ::testing::ValuesIn(kColorCases));

TEST(Colors, MakeColorRemovesBlanksInPlace) {
    char text[] = "FF 80 00";
    delete[] makeColor(text, true);
    EXPECT_EQ(std::string(text, 6), "FF8000");
}

TEST(Colors, HumanColorGroupsBySix) {
    char full[] = "FF000000FF000000FFFF000000FF000000FFFF000000FF00";
    std::unique_ptr<char[]> human(makeHumanColor(full));
    EXPECT_STREQ(human.get(), "FF0000 00FF00 0000FF FF0000 00FF00 0000FF FF0000 00FF00");
    EXPECT_EQ(std::strlen(human.get()), 55u);

    // A slot's 24 digits give four whole groups, each followed by a blank.
    char slot[] = "800000000000000000000000";
    std::unique_ptr<char[]> grouped(makeHumanColor(slot));
    EXPECT_STREQ(grouped.get(), "800000 000000 000000 000000 ");
}

// A stored slot's digits, grouped and expanded in full length, double each digit.
TEST(Colors, HumanSlotTextExpandsToFullColour) {
    char slot[] = "800000000000000000000000";
    std::unique_ptr<char[]> grouped(makeHumanColor(slot));
    std::unique_ptr<unsigned char[]> bytes(makeColor(grouped.get(), true));
    EXPECT_EQ(bytes[0], 0x88);
    for (int i = 1; i < 24; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
}

}  // namespace
