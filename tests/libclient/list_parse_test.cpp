/*
 * Tests parse, which reads comma-separated hex fields into a fixed number of targets and writes
 * "List parse error" with the text to stderr when the fields do not fit. Fields may be signed, and
 * unreadable ones give 0.
 */
#include <gtest/gtest.h>

#include "lumen/widgets.h"

namespace lumen {
namespace {

struct ListCase {
    std::string text;
    std::vector<int> expected;  // three elements; 77 marks one left untouched
    bool reportsError;
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.text);
}

class ListParse : public testing::TestWithParam<ListCase> {};

TEST_P(ListParse, ReadsHexFieldsIntoThreeInts) {
    const ListCase& c = GetParam();
    // 77 shows which slots parse never wrote.
    int target[3] = {77, 77, 77};
    testing::internal::CaptureStderr();
    parse(c.text, target, 3);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::vector<int>(target, target + 3), c.expected);
    EXPECT_EQ(written, c.reportsError ? "List parse error " + c.text + "\n" : "");
}

// A trailing comma on two fields gives an empty third field read as 0, but on three fields it
// makes a fourth and reports an error; "-1f" reads as -31.
INSTANTIATE_TEST_SUITE_P(
    Lists, ListParse,
    testing::Values(ListCase{"1,2,3", {1, 2, 3}, false}, ListCase{"a,-1f,10", {10, -31, 16}, false},
                    ListCase{",x, 5", {0, 0, 5}, false}, ListCase{"1,2", {1, 2, 77}, true},
                    ListCase{"", {0, 77, 77}, true}, ListCase{"1,2,3,4", {1, 2, 3}, true},
                    ListCase{"1,2,", {1, 2, 0}, false}, ListCase{"1,2,3,", {1, 2, 3}, true}));

// For char targets, ff (255) and -1 both keep only their low eight bits, 0xff, without any error.
TEST(ListParseChars, KeepsTheLowEightBits) {
    char target[2] = {};
    testing::internal::CaptureStderr();
    parse(std::string("ff,-1"), target, 2);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(static_cast<unsigned char>(target[0]), 0xff);
    EXPECT_EQ(static_cast<unsigned char>(target[1]), 0xff);
}

}  // namespace
}  // namespace lumen
