/*
 * Checks the Color animation's text on a Unary widget whose every LED is lit. The text is a word
 * of layer digits followed by either plain colours, which are cycled over all LEDs, or x,y:colour
 * entries, which are placed at x + y times the widget width. Each table-driven case compares the
 * captured standard error, whether any bar was repainted, and chosen table entries. The fixed
 * tests cover display on lit LEDs only, a throw partway through a text, selection through the
 * registry, the animation list, and parseColor on its own.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "lumen/animations.h"
#include "widget_fixture.h"

namespace lumen::animtest {
namespace {

// These are the initial colours of tables 2 and 3: cases that leave those layers alone expect to
// find these values.
constexpr Rgb kGrey85{85, 85, 85};
constexpr Rgb kGrey170{170, 170, 170};

struct LedExpect {
    int layer;
    std::size_t led;
    Rgb rgb;
};

// One Color call holds its text, the exact standard error it should print, whether setColor should
// run at all, and the table entries to check afterwards.
struct ColorCase {
    const char* name;
    std::string params;
    std::string err;
    // Only plain colours repaint, so cases with only positioned entries, or with no colours,
    // expect no setColor call.
    bool repaint;
    std::vector<LedExpect> leds;
};

// Every case runs on a widget three bars wide (24 LEDs), every table at its initial colour.
const ColorCase kColorCases[] = {
    {"OneLayer",
     "1 ff0000",
     "",
     true,
     {{1, 0, kRed}, {1, 23, kRed}, {0, 0, kBlack}, {2, 0, kGrey85}}},
    {"TwoLayersCycleTwoColours",
     "12 ff0000 0000ff",
     "",
     true,
     {{1, 0, kRed},
      {1, 1, kBlue},
      {1, 2, kRed},
      {1, 23, kBlue},
      {2, 0, kRed},
      {2, 1, kBlue},
      {3, 0, kGrey170}}},
    {"ThreeColoursCycle",
     "1 ff0000 00ff00 0000ff",
     "",
     true,
     {{1, 3, kRed}, {1, 4, kGreen}, {1, 23, kBlue}}},
    {"LayerAboveFourIsReported",
     "7 ff0000",
     "invalid target 7\n",
     true,
     {{1, 0, kWhite}, {0, 0, kBlack}}},
    {"ValidLayersBesideAnInvalidOne", "19 ff0000", "invalid target 19\n", true, {{1, 0, kRed}}},
    {"NonDigitLayerReadsAsZero", "1x ff0000", "", true, {{0, 0, kRed}, {1, 0, kRed}}},
    {"PositionedUsesWidthAsRowLength",
     "1 2,1:00ff00",
     "",
     false,
     {{1, 5, kGreen}, {1, 4, kWhite}, {1, 6, kWhite}}},
    {"PositionedOnEveryLayer", "12 0,1:0000ff", "", false, {{1, 3, kBlue}, {2, 3, kBlue}}},
    {"PlainFillOverwritesPositioned",
     "1 2,1:00ff00 000000",
     "",
     true,
     {{1, 5, kBlack}, {1, 0, kBlack}}},
    {"OnlyFirstLedOf48Digits",
     "1 ff0000" + std::string(42, '0'),
     "",
     true,
     {{1, 0, kRed}, {1, 1, kRed}}},
    {"OnlyFirstLedOf24Digits",
     "1 f00" + std::string(21, '0'),
     "",
     true,
     {{1, 0, {240, 0, 0}}, {1, 9, {240, 0, 0}}}},
    {"CoordWithoutComma", "1 2:00ff00", "Coord parse error 2\n", false, {{1, 8, kGreen}}},
    {"NegativeComponentSkipped",
     "1 -1,2:00ff00",
     "Color position outside the widget -1,2:00ff00\n",
     false,
     {{1, 5, kWhite}}},
    {"PastTheEndSkipped",
     "1 0,8:00ff00",
     "Color position outside the widget 0,8:00ff00\n",
     false,
     {{1, 23, kWhite}}},
    // 2 + 3 * 21846 wraps to 4 in 16 bits: the entry must not land on LED 4.
    {"IndexWrappingIn16BitsSkipped",
     "1 2,21846:00ff00",
     "Color position outside the widget 2,21846:00ff00\n",
     false,
     {{1, 4, kWhite}}},
    {"LayerWithoutColours", "1", "", false, {{1, 0, kWhite}}},
    {"EmptyText", "", "", false, {{0, 0, kBlack}, {1, 0, kWhite}}},
};

// Prints only the text, so a failure message shows the input that produced it.
void PrintTo(const ColorCase& tc, std::ostream* os) {
    *os << tc.params;
}

class ColorCases : public WidgetTest, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(ColorCases, PaintsTablesAndReports) {
    const ColorCase& tc = GetParam();
    // Three bars of 8 LEDs give 24 LEDs and a width of 3, so "2,1" lands on LED 2 + 1 * 3 = 5 and
    // "2,21846" computes past LED 23.
    makeWidget(3);
    ::testing::internal::CaptureStderr();
    animColor(*widget, 0, 0, tc.params);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), tc.err);
    // client->calls counts setColor calls, and makeWidget resets it to zero.
    EXPECT_EQ(client->calls > 0, tc.repaint);
    for (const LedExpect& e : tc.leds) {
        EXPECT_EQ(at(e.layer, e.led), e.rgb) << "layer " << e.layer << " LED " << e.led;
    }
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Color, ColorCases, ::testing::ValuesIn(kColorCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ColorAnimation : public WidgetTest {};

TEST_F(ColorAnimation, RepaintShowsColourOnlyOnLitLeds) {
    makeWidget(2);
    // Lights only the first three LEDs of bar 0, so the ON table shows there and every other LED
    // stays dark.
    widget->set(3);
    // Discards the repaints made by set, so only the animation's own are counted.
    client->calls = 0;
    animColor(*widget, 0, 0, "1 ff0000");
    // LED 2 is lit and shows red, while LED 3 and all of bar 1 are unlit and stay black whatever
    // table 1 holds.
    EXPECT_EQ(shown(0, 2), kRed);
    EXPECT_EQ(shown(0, 3), kBlack);
    EXPECT_EQ(shown(1, 0), kBlack);
    // One setColor call is made per bar.
    EXPECT_EQ(client->calls, 2u);
}

TEST_F(ColorAnimation, RejectedColourKeepsEarlierEntriesWithoutRepaint) {
    makeWidget(2);
    EXPECT_THROW(
        {
            try {
                // The four-digit colour throws after the positioned entry before it has already
                // been written.
                animColor(*widget, 0, 0, "1 0,0:00ff00 ff00");
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Invalid color string size");
                throw;
            }
        },
        std::runtime_error);
    // The entry before the bad word stays, the next LED keeps its initial white, and nothing was
    // sent.
    EXPECT_EQ(at(1, 0), kGreen);
    EXPECT_EQ(at(1, 1), kWhite);
    EXPECT_EQ(client->calls, 0u);
}

TEST_F(ColorAnimation, SelectedThroughTheRegistry) {
    makeWidget(2);
    // Frequency 0 runs a single step, and green reaches both the first LED of bar 0 and the last
    // LED of bar 1.
    widget->selectAnimation("Color", 0, "1 00ff00");
    EXPECT_EQ(shown(0, 0), kGreen);
    EXPECT_EQ(shown(1, 7), kGreen);
}

TEST(Animations, RegisteredWithTheirDescriptions) {
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Color", "(LAYER COLOR...)Just set a color"},
        {"Propagate", "(pattern=MODEL target=LAYER dir=x,y pos=x,y) propagation"},
        {"Wave", "(model=MODOEL target=LAYER) A nice wave"},
    };
    // listAnimations returns name and description pairs in this order, and each description is
    // matched exactly as written.
    EXPECT_EQ(Combiner::listAnimations(), expected);
}

TEST(ParseColor, TakesTheFirstLedOfAnyAcceptedText) {
    // Preset so that a rejected text can be seen to leave the buffer unchanged.
    unsigned char rgb[3] = {1, 2, 3};
    parseColor("ff8000", rgb);
    EXPECT_EQ(Rgb({rgb[0], rgb[1], rgb[2]}), Rgb({255, 128, 0}));
    // 48 digits are eight six-digit LEDs, and only the first, 0a0b0c, is kept.
    parseColor("0a0b0c" + std::string(42, 'f'), rgb);
    EXPECT_EQ(Rgb({rgb[0], rgb[1], rgb[2]}), Rgb({10, 11, 12}));
    // Five digits are not an accepted length, and the throw happens before rgb is written.
    EXPECT_THROW(parseColor("12345", rgb), std::runtime_error);
    EXPECT_EQ(Rgb({rgb[0], rgb[1], rgb[2]}), Rgb({10, 11, 12}));
}

}  // namespace
}  // namespace lumen::animtest
