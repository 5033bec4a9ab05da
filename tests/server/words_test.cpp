// The command line reader: words, unsigned numbers and the unread rest.
#include "words.h"

#include <gtest/gtest.h>

#include <optional>

namespace lumend {
namespace {

// Space, tab, CR, LF, VT and FF all split words; once the text is used up next returns an empty
// string, again on every later call.
TEST(Words, SplitsOnEveryKindOfWhiteSpace) {
    Words words("  color\tff0000\r\n 0\v1\f");
    for (const char* expected : {"color", "ff0000", "0", "1", "", ""}) {
        EXPECT_EQ(words.next(), expected);
    }
}

struct NumberCase {
    const char* text;
    std::optional<unsigned> value;  // nullopt: not a number
    const char* rest;               // what follows, when it is one
};

class UnsignedNumbers : public ::testing::TestWithParam<NumberCase> {};

// nextUnsigned reads like extraction into unsigned: leading blanks and '+' are skipped, "-1" wraps
// to 4294967295, values past 4294967295 fail, reading stops at the first non-digit ("0x10" gives 0
// and leaves "x10"), and "010" is decimal 10.
TEST_P(UnsignedNumbers, ReadLikeAFormattedExtraction) {
    const NumberCase& c = GetParam();
    Words words(c.text);
    unsigned value = 12345;
    const bool read = words.nextUnsigned(value);
    ASSERT_EQ(read, c.value.has_value()) << c.text;
    if (read) {
        EXPECT_EQ(value, *c.value) << c.text;
        EXPECT_EQ(words.rest(), c.rest) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Words, UnsignedNumbers,
    ::testing::Values(NumberCase{"50", 50u, ""}, NumberCase{"  +7 more", 7u, " more"},
                      NumberCase{"-1", 4294967295u, ""}, NumberCase{"-2", 4294967294u, ""},
                      NumberCase{"4294967295", 4294967295u, ""},
                      NumberCase{"4294967296", std::nullopt, ""},
                      NumberCase{"99999999999999999999", std::nullopt, ""},
                      NumberCase{"50abc", 50u, "abc"}, NumberCase{"0x10", 0u, "x10"},
                      NumberCase{"010", 10u, ""}, NumberCase{"", std::nullopt, ""},
                      NumberCase{"   ", std::nullopt, ""}, NumberCase{"-", std::nullopt, ""},
                      NumberCase{"+ 5", std::nullopt, ""}, NumberCase{"fast", std::nullopt, ""}));

// rest starts right after the last item read, keeping its leading blank and the trailing CR; after
// the last word it is empty.
TEST(Words, RestKeepsEverythingAfterTheLastItemRead) {
    Words words("wanim 1 Color 10 1 ff0000\r");
    words.next();
    words.next();
    words.next();
    unsigned frequency = 0;
    ASSERT_TRUE(words.nextUnsigned(frequency));
    EXPECT_EQ(frequency, 10u);
    EXPECT_EQ(words.rest(), " 1 ff0000\r");

    Words create("wcreate d Digit");
    create.next();
    create.next();
    create.next();
    EXPECT_EQ(create.rest(), "");
}

}  // namespace
}  // namespace lumend
