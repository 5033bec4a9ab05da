/*
 * Checks AnimPropagate. init reads pattern, pos, dir, loop and target words and dumps the path map
 * to standard error, eight entries per line on these widgets. Each call of the animation moves
 * every colour of the ON table by its map entry and repaints. A map entry is the offset from an
 * LED to the LED whose colour it takes, so 8 at LED 0 brings LED 8's colour there. The path is
 * built on the first call and kept in the object, and a copy starts without one.
 */
#include "lumen/propagate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lumen/animations.h"
#include "widget_fixture.h"

namespace lumen::animtest {
namespace {

// One init call holds the bar count, the text, and the exact standard error, which includes the
// map dump.
struct PathCase {
    const char* name;
    unsigned int bars;
    const char* params;
    // The messages and the map dump, one line per bar.
    std::string err;
};

// The default path on two bars: LED 0 takes from LED 8, LEDs 1 to 7 from the LED before, LEDs 8 to
// 14 from the LED after, and LED 15 from LED 7, closing one loop of 16.
const std::string kDefaultTwoBars = "8 -1 -1 -1 -1 -1 -1 -1 \n1 1 1 1 1 1 1 -8 \n";
// Every LED takes its own colour, which is the map a refused setup leaves.
const std::string kZerosTwoBars = "0 0 0 0 0 0 0 0 \n0 0 0 0 0 0 0 0 \n";

// -30000 marks the start when loop=0. 3 is one step of (1,1) on a grid two wide, or of (0,1) on a
// grid three wide. A pos without a comma still builds a path from 1,1. An invalid target is
// reported only after the map.
const PathCase kPathCases[] = {
    {"DefaultLoop", 2, "", kDefaultTwoBars},
    {"NoLoop", 2, "loop=0", "-30000 -1 -1 -1 -1 -1 -1 -1 \n1 1 1 1 1 1 1 -8 \n"},
    {"FromLastLedBackwards", 2, "pos=1,0 dir=-1,0", "1 1 1 1 1 1 1 8 \n-8 -1 -1 -1 -1 -1 -1 -1 \n"},
    {"AcrossTheBarsFirst", 2, "dir=0,1", "7 8 -1 8 -1 8 -1 8 \n-8 -1 -8 -1 -8 -1 -8 -1 \n"},
    {"Right", 2, "pattern=right", "1 1 1 1 1 1 1 1 \n1 1 1 1 1 1 1 1 \n"},
    {"LeftReplacesDir", 2, "dir=0,1 pattern=left",
     "-1 -1 -1 -1 -1 -1 -1 -1 \n-1 -1 -1 -1 -1 -1 -1 -1 \n"},
    {"DownOnThreeBars", 3, "pattern=down",
     "3 3 3 3 3 3 3 3 \n3 3 3 3 3 3 3 3 \n3 3 3 3 3 3 3 3 \n"},
    {"LineWithDir", 2, "pattern=line dir=1,1", "3 3 3 3 3 3 3 3 \n3 3 3 3 3 3 3 3 \n"},
    {"UnknownPattern", 2, "pattern=zigzag", "Unknown pattern zigzag\n" + kZerosTwoBars},
    {"UnexpectedKey", 2, "speed=2", "Unexpected argument speed\n" + kDefaultTwoBars},
    {"MalformedWord", 2, "fast", "Malformed argument fast\n" + kDefaultTwoBars},
    {"CoordWithoutComma", 2, "pos=1",
     "Coord parse error 1\n1 1 1 1 1 1 1 8 \n0 0 0 0 0 0 0 -15 \n"},
    {"CornerOutsideRefused", 2, "pos=2,0", "Invalid start corner 2,0\n" + kZerosTwoBars},
    {"NegativeCornerRefused", 2, "pos=0,-1", "Invalid start corner 0,-1\n" + kZerosTwoBars},
    {"ZeroDirectionRefused", 2, "dir=0,0", "Invalid direction 0,0\n" + kZerosTwoBars},
    {"InvalidTarget", 2, "target=5", kDefaultTwoBars + "invalid target 5\n"},
};

void PrintTo(const PathCase& tc, std::ostream* os) {
    *os << tc.params;
}

class PropagatePaths : public WidgetTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PropagatePaths, InitDumpsTheMap) {
    const PathCase& tc = GetParam();
    makeWidget(tc.bars);
    AnimPropagate anim;
    ::testing::internal::CaptureStderr();
    anim.init(*widget, tc.params);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), tc.err);
    // The map has one entry per LED whether or not the setup was refused.
    EXPECT_EQ(anim.map.size(), leds());
}

INSTANTIATE_TEST_SUITE_P(Propagate, PropagatePaths, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PropagateAnimation : public WidgetTest {
  protected:
    // Gives LED i of the ON table the colour (i + 1, 0, 0).
    void paintRamp() {
        for (std::size_t i = 0; i < leds(); ++i) {
            put(1, i, {static_cast<std::uint8_t>(i + 1), 0, 0});
        }
    }
    // The red channel of every LED of the ON table.
    std::vector<int> reds() const {
        std::vector<int> r;
        for (const Rgb& rgb : layer(1)) {
            r.push_back(rgb[0]);
        }
        return r;
    }
    // Runs one step and drops its messages, such as the first step's map dump.
    void step(AnimPropagate& anim, const std::string& params) {
        ::testing::internal::CaptureStderr();
        anim(*widget, 0, 0, params);
        ::testing::internal::GetCapturedStderr();
    }
};

// Reds start at 1 to 16. By default, LED 0 gets 9 from LED 8 and LED 15 gets 8 from LED 7, and
// loop=0 blacks out LED 0 instead. With right, each LED takes the next one's colour and the last
// gets black. With up, each LED takes the colour two LEDs back. An unknown pattern leaves the zero
// map, so nothing moves.
TEST_F(PropagateAnimation, OneStepMovesColoursAlongThePath) {
    struct {
        const char* params;
        std::vector<int> reds;
    } const cases[] = {
        {"", {9, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 8}},
        {"loop=0", {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 8}},
        {"pattern=right", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0}},
        {"pattern=up", {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"pattern=zigzag", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    };
    for (const auto& tc : cases) {
        makeWidget(2);
        paintRamp();
        AnimPropagate anim;
        step(anim, tc.params);
        EXPECT_EQ(reds(), tc.reds) << tc.params;
        // Each step repaints both bars even when nothing moved.
        EXPECT_EQ(client->calls, 2u) << tc.params;
    }
}

// All 16 LEDs lie on one loop, so 15 steps leave the colours changed and the 16th restores them.
TEST_F(PropagateAnimation, LoopBringsEveryColourBackAfterOneRound) {
    makeWidget(2);
    paintRamp();
    const std::vector<int> start = reds();
    AnimPropagate anim;
    for (int i = 0; i < 15; ++i) {
        step(anim, "");
        EXPECT_NE(reds(), start) << "after " << i + 1 << " steps";
    }
    step(anim, "");
    EXPECT_EQ(reds(), start);
}

TEST_F(PropagateAnimation, LaterStepsKeepTheFirstPath) {
    makeWidget(2);
    paintRamp();
    AnimPropagate anim;
    step(anim, "pattern=right");
    ::testing::internal::CaptureStderr();
    // A second call ignores its new text: no map is dumped and colours keep moving right, so LED 0
    // holds 3 after two steps (1 to 2 to 3).
    anim(*widget, 0, 0, "pattern=left");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(reds()[0], 3);
}

TEST_F(PropagateAnimation, RefusedParametersKeepColoursStill) {
    // Each text is refused, with pos outside the widget, a negative pos, or a zero direction,
    // which leaves the zero map, so every LED keeps its colour.
    for (const char* params : {"pos=2,0", "pos=1,-1", "dir=0,0", "pos=300,300 dir=0,0"}) {
        makeWidget(2);
        paintRamp();
        const std::vector<int> start = reds();
        AnimPropagate anim;
        step(anim, params);
        EXPECT_EQ(reds(), start) << params;
    }
}

// With a negative target, two steps change neither table 1 nor table 0, and nothing is sent to the
// bars.
TEST_F(PropagateAnimation, InvalidTargetLeavesEveryTableAndPaintsNothing) {
    makeWidget(2);
    paintRamp();
    const std::vector<int> start = reds();
    AnimPropagate anim;
    step(anim, "target=-1");
    step(anim, "target=-1");
    EXPECT_EQ(reds(), start);
    EXPECT_EQ(at(0, 0), kBlack);
    EXPECT_EQ(client->calls, 0u);
}

TEST_F(PropagateAnimation, CopyBuildsItsOwnPath) {
    makeWidget(2);
    AnimPropagate original;
    step(original, "pattern=right");
    // The copy has neither map nor m, so its first call builds and dumps a path from its own text
    // while the original keeps its path.
    AnimPropagate copy(original);
    EXPECT_TRUE(copy.map.empty());
    EXPECT_TRUE(copy.m.empty());
    ::testing::internal::CaptureStderr();
    copy(*widget, 0, 0, "pattern=left");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "-1 -1 -1 -1 -1 -1 -1 -1 \n-1 -1 -1 -1 -1 -1 -1 -1 \n");
    EXPECT_EQ(original.map[0], 1);
    EXPECT_EQ(copy.map[0], -1);
}

TEST_F(PropagateAnimation, SelectedThroughTheRegistryMovesOnePlace) {
    makeWidget(2);
    widget->selectAnimation("Color", 0, "1 ff0000 00ff00");
    ::testing::internal::CaptureStderr();
    // Color first paints red and green alternately. One right step then moves green to LED 0 and
    // red to LED 1 and leaves black on the last LED of bar 1.
    widget->selectAnimation("Propagate", 0, "pattern=right");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown(0, 0), kGreen);
    EXPECT_EQ(shown(0, 1), kRed);
    EXPECT_EQ(shown(1, 7), kBlack);
}

TEST(PropagateOnDigit, GridUsesFiveLedsPerBar) {
    RecordingClient client(5);
    Group group(client, client.devices());
    Digit digit(group, 0, 0, false, false, false);
    AnimPropagate anim;
    ::testing::internal::CaptureStderr();
    // On a Digit the grid is five LEDs wide, so dir=0,1 gives offsets of 5 and -5, and loop=0 puts
    // -30000 at the start.
    anim.init(digit, "dir=0,1 loop=0");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "-30000 5 -1 5 -1 \n-5 5 -5 5 -5 \n-5 5 -5 5 -5 \n-5 5 -5 5 -5 \n-5 -1 -5 -1 -5 \n");
}

}  // namespace
}  // namespace lumen::animtest
