/*
 * Checks Coord's 16-bit wrapping arithmetic, lin as x plus y times a width, its bounds check, and
 * text parsing that reports a missing comma.
 */
#include "lumen/coord.h"

#include <gtest/gtest.h>

#include <string>

namespace lumen {
namespace {

TEST(Coord, ArithmeticWrapsIn16Bits) {
    const Coord a(3, -2);
    const Coord b(30000, 4);
    EXPECT_EQ((a + Coord(1, 1)).x, 4);
    EXPECT_EQ((a + Coord(1, 1)).y, -1);
    // 3 * 30000 = 90000 does not fit in 16 bits, and the cast produces the same wrapped value.
    EXPECT_EQ((a * b).x, static_cast<std::int16_t>(90000));
    EXPECT_EQ((a * b).y, -8);
    // 60000 wraps to 60000 - 65536 = -5536.
    EXPECT_EQ((b + b).x, -5536);
    EXPECT_EQ(Coord(2, 1).lin(3), 5);
    // 2 + 3 * 21846 = 65540, which wraps to 4.
    EXPECT_EQ(Coord(2, 21846).lin(3), 4);
    EXPECT_EQ(a.v[0], 3);
    EXPECT_EQ(a.v[1], -2);
}

// valid(8, 2) accepts only 0 <= x < 8 and 0 <= y < 2.
TEST(Coord, ValidOnlyInsideTheGrid) {
    struct {
        Coord c;
        bool valid;
    } const cases[] = {{{0, 0}, true},  {{7, 1}, true},   {{8, 1}, false},
                       {{7, 2}, false}, {{-1, 0}, false}, {{0, -1}, false}};
    for (const auto& tc : cases) {
        EXPECT_EQ(tc.c.valid(8, 2), tc.valid) << tc.c.x << "," << tc.c.y;
    }
}

// "0x10" and "010" read as hex and octal, 70000 wraps to 4464, a non-number reads as 0, and a lone
// number is reported and fills both components.
TEST(Coord, ParseReadsBothComponentsOrReportsAMissingComma) {
    struct {
        const char* text;
        std::int16_t x, y;
        const char* err;
    } const cases[] = {
        {"3,-2", 3, -2, ""},
        {"0x10,010", 16, 8, ""},
        {"70000,x", 4464, 0, ""},
        {"1", 1, 1, "Coord parse error 1\n"},
        {"abc", 0, 0, "Coord parse error abc\n"},
    };
    for (const auto& tc : cases) {
        // Starts at 9,9 so every component is seen to be overwritten, even on error.
        Coord c(9, 9);
        ::testing::internal::CaptureStderr();
        parse(std::string(tc.text), c);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), tc.err) << tc.text;
        EXPECT_EQ(c.x, tc.x) << tc.text;
        EXPECT_EQ(c.y, tc.y) << tc.text;
    }
}

}  // namespace
}  // namespace lumen
