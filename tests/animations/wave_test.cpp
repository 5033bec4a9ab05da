/*
 * Checks the Wave animation. init reads model, target, initDir, matrix, minV, maxV and dirChange
 * words for a given LED count. Each call then moves every LED's channels in the target table by a
 * per-LED direction, turning at the bounds through a change function or otherwise through the
 * model's matrix. The tests follow channel values step by step on white or grey tables and check
 * which errors are printed, and how often. A call that throws leaves the object to read its text
 * again next time, and a copy holds its own direction storage.
 */
#include "lumen/wave.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

#include "lumen/animations.h"
#include "widget_fixture.h"

namespace lumen::animtest {
namespace {

using Dir = std::array<std::int32_t, 3>;

class WaveAnimation : public WidgetTest {
  protected:
    // Runs `steps` steps of `wave` on the widget.
    void run(Wave& wave, const std::string& params, int steps) {
        for (int i = 0; i < steps; ++i) {
            wave(*widget, 0, 0, params);
        }
    }
};

// On an all-white table the default model cannot move; the state is printed once over three steps
// and nothing changes.
TEST_F(WaveAnimation, DefaultModelOnWhiteIsStuckAndSaysSoOnce) {
    makeWidget(2);
    Wave wave;
    ::testing::internal::CaptureStderr();
    run(wave, "", 3);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Animation stuck! 1 0   1 0 -1 255 255 255 \n");
    EXPECT_TRUE(wave.stuck);
    EXPECT_EQ(at(1, 0), kWhite);
    EXPECT_EQ(at(1, 15), kWhite);
    EXPECT_EQ(client->calls, 6u);  // each step still repaints both bars
}

// Table 2 starts at grey 85. waveRGB raises red and lowers blue by one per step, so 85 steps give
// (170, 85, 0), and the next step turns the direction to (0, -1, 1), giving (170, 84, 1).
TEST_F(WaveAnimation, WaveRgbOnGreyTurnsWhenBlueReachesZero) {
    makeWidget(2);
    Wave wave;
    run(wave, "model=waveRGB target=2", 85);
    EXPECT_EQ(at(2, 0), Rgb({170, 85, 0}));
    EXPECT_EQ(at(2, 15), Rgb({170, 85, 0}));
    run(wave, "model=waveRGB target=2", 1);
    EXPECT_EQ(at(2, 0), Rgb({170, 84, 1}));
    EXPECT_EQ(Dir({wave.dir[0], wave.dir[1], wave.dir[2]}), Dir({0, -1, 1}));
    EXPECT_EQ(at(1, 0), kWhite);  // other layers untouched
}

TEST_F(WaveAnimation, RevRBouncesBetweenTheBounds) {
    makeWidget(1);
    Wave wave;
    const std::string params = "model=revR";
    struct {
        int steps;
        std::uint8_t red;
    } const checkpoints[] = {{1, 254}, {254, 0}, {1, 1}, {254, 255}, {1, 254}};
    int total = 0;
    for (const auto& cp : checkpoints) {
        run(wave, params, cp.steps);
        total += cp.steps;
        EXPECT_EQ(at(1, 7), Rgb({cp.red, 255, 255})) << "after " << total << " steps";
    }
}

// Each block of 255 steps carries one channel across its full range, in the order listed.
TEST_F(WaveAnimation, AlternateModelPulsesEachChannelInTurn) {
    makeWidget(1);
    Wave wave;
    const Rgb expected[] = {{0, 255, 255}, {0, 0, 255}, {0, 0, 0},
                            {255, 0, 0},   {0, 0, 0},   {0, 255, 0}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // A bare model name selects the model just as model= does.
        run(wave, "alternate", 255);
        EXPECT_EQ(at(1, 0), expected[i]) << "after " << 255 * (i + 1) << " steps";
    }
    EXPECT_FALSE(wave.stuck);
}

// Target 7 is printed only once over two steps; every table stays uniform at its start colour, and
// nothing is sent.
TEST_F(WaveAnimation, InvalidTargetIsReportedOnceAndTouchesNothing) {
    makeWidget(2);
    Wave wave;
    ::testing::internal::CaptureStderr();
    run(wave, "model=revR target=7", 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "invalid target 7\n");
    for (int layer = 0; layer < Combiner::layerCount; ++layer) {
        const Rgb initial = at(layer, 0);
        for (const Rgb& rgb : this->layer(layer)) {
            EXPECT_EQ(rgb, initial);
        }
    }
    EXPECT_EQ(client->calls, 0u);
}

TEST_F(WaveAnimation, RejectedColourTextRunsInitAgainOnTheNextStep) {
    makeWidget(1);
    Wave wave;
    // A five-digit maxV throws before any table entry changes.
    EXPECT_THROW(wave(*widget, 0, 0, "model=revR maxV=12345"), std::runtime_error);
    EXPECT_EQ(at(1, 0), kWhite);
    // The next step reads its text afresh instead of stepping with unset directions.
    wave(*widget, 0, 0, "model=revR");
    // A single revR step from white drops red to 254.
    EXPECT_EQ(at(1, 0), Rgb({254, 255, 255}));
}

TEST_F(WaveAnimation, CopyOwnsItsDirections) {
    makeWidget(1);
    Wave original;
    run(original, "model=revR", 1);
    // The copy must own a separate buffer, so writing to it leaves the original's -1, set by its
    // first revR step.
    Wave copy = original;
    ASSERT_EQ(copy.dir.size(), original.dir.size());
    EXPECT_NE(copy.dir.data(), original.dir.data());
    copy.dir[0] = 5;
    EXPECT_EQ(original.dir[0], -1);
}

TEST_F(WaveAnimation, SelectedThroughTheRegistryDoesOneStep) {
    makeWidget(2);
    widget->selectAnimation("Wave", 0, "model=revG");
    // One revG step from white, read on the last LED of bar 1.
    EXPECT_EQ(shown(1, 7), Rgb({255, 254, 255}));
}

// init's result for one text: the chosen model name, the target layer, and the printed errors.
struct ModelCase {
    const char* params;
    const char* model;
    std::int32_t target;
    const char* err;
};

TEST(WaveInit, ModelWordsChooseTheRowAndItsLayer) {
    // A name picks that row with its own layer, 1 here, while a number, or a word with no number,
    // picks a row and leaves target 0. An out-of-range number is reported and keeps the earlier
    // model. A model word resets target, so target must come after it. An unknown key is reported,
    // but later words still apply.
    const ModelCase cases[] = {
        {"", "waveRGB", 1, ""},
        {"model=2", "revRGB", 0, ""},
        {"model=revRGB", "revRGB", 1, ""},
        {"model=0x3", "revR", 0, ""},
        {"revB", "revB", 1, ""},
        {"nonsense", "waveRGB", 0, ""},
        {"model=9", "waveRGB", 1, "Wrong model model=9\n"},
        {"9", "waveRGB", 1, "Wrong model model=9\n"},
        {"model=-1", "waveRGB", 1, "Wrong model model=-1\n"},
        {"model=revG model=9", "revG", 1, "Wrong model model=9\n"},
        {"target=3 model=revR", "revR", 1, ""},
        {"model=revR target=3", "revR", 3, ""},
        {"speed=3 target=2", "waveRGB", 2, "Invalid key speed\n"},
    };
    for (const ModelCase& tc : cases) {
        Wave wave;
        ::testing::internal::CaptureStderr();
        // The second argument is the LED count, and dir is sized to three entries per LED.
        wave.init(tc.params, 4);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), tc.err) << tc.params;
        EXPECT_STREQ(wave.model.name, tc.model) << tc.params;
        EXPECT_EQ(wave.model.target, tc.target) << tc.params;
    }
}

TEST(WaveInit, ShortInitDirKeepsTheModelsRestAndSetsEveryLed) {
    Wave wave;
    ::testing::internal::CaptureStderr();
    // Two values are too few: the error is printed, and each of the 3 LEDs gets 1, 2 and the
    // model's own third value, -1.
    wave.init("initDir=1,2", 3);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "List parse error 1,2\n");
    ASSERT_EQ(wave.dir.size(), 9u);
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(Dir({wave.dir[3 * p], wave.dir[3 * p + 1], wave.dir[3 * p + 2]}),
                  Dir({1, 2, -1}));
    }
}

// ff, -1 and 1ff all give the byte -1, and each text matches the matrix of row 2.
TEST(WaveInit, MatrixItemsAreSignedBytes) {
    for (const char* text : {"matrix=ff,0,0,0,ff,0,0,0,ff", "matrix=-1,0,0,0,-1,0,0,0,-1",
                             "matrix=1ff,0,0,0,ff,0,0,0,ff"}) {
        Wave wave;
        wave.init(text, 1);
        EXPECT_EQ(std::memcmp(wave.model.matrix, waveModels[2].matrix, 9), 0) << text;
    }
}

TEST(WaveInit, BoundsComeFromColourTexts) {
    Wave wave;
    // minV 102030 gives 0x10, 0x20 and 0x30.
    wave.init("minV=102030 maxV=f", 1);
    EXPECT_EQ(wave.model.minV[0], 0x10);
    EXPECT_EQ(wave.model.minV[2], 0x30);
    EXPECT_EQ(wave.model.maxV[1], 240);
    // overflow(channel, direction, value) is true when moving down at minV or up at maxV; a zero
    // direction at the bound does not overflow.
    EXPECT_TRUE(wave.overflow(0, -1, 0x10));
    EXPECT_FALSE(wave.overflow(0, 0, 0x10));
    EXPECT_TRUE(wave.overflow(1, 1, 240));
}

// dirChange takes a name or a row number. An out-of-range number keeps the model's own function,
// which is none for the default model and dc_alternate for model=alternate, and nothing is printed
// either way.
TEST(WaveInit, DirChangeByNameOrNumber) {
    struct {
        const char* params;
        DirChange expected;
    } const cases[] = {
        {"dirChange=alternate2", dc_alternate2},
        {"dirChange=1", dc_alternate2},
        {"dirChange=alternate", dc_alternate},
        {"dirChange=xyz", dc_alternate},  // no number reads as row 0
        {"dirChange=5", nullptr},
        {"model=alternate dirChange=5", dc_alternate},
        {"model=alternate dirChange=-1", dc_alternate},
    };
    for (const auto& tc : cases) {
        Wave wave;
        ::testing::internal::CaptureStderr();
        wave.init(tc.params, 1);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << tc.params;
        EXPECT_EQ(wave.model.dirChange, tc.expected) << tc.params;
    }
}

// Each case applies one function to a direction in place and compares the whole result.
TEST(WaveDirection, ChangeFunctions) {
    struct {
        DirChange f;
        Dir in, out;
    } const cases[] = {
        {dc_alternate, {0, 0, -1}, {1, 0, 0}},    {dc_alternate, {2, 0, 0}, {-2, 0, 0}},
        {dc_alternate, {-1, 0, 0}, {0, 1, 0}},    {dc_alternate2, {-2, 0, 0}, {0, 1, 1}},
        {dc_alternate2, {1, 0, -1}, {0, 0, 0}},   {dc_alternate2, {-1, 0, 0}, {0, 0, 0}},
        {dc_alternate2, {3, 1, 1}, {-3, -1, -1}}, {dc_alternate2, {-3, 0, 0}, {0, 1, 1}},
    };
    WaveModel unused = waveModels[0];
    for (const auto& tc : cases) {
        Dir d = tc.in;
        tc.f(unused, d.data());
        EXPECT_EQ(d, tc.out) << tc.in[0] << "," << tc.in[1] << "," << tc.in[2];
    }
}

// Without a change function, the model's matrix maps the direction: waveRGB turns (1, 0, -1) into
// (0, -1, 1), and revRGB negates (3, -2, 0).
TEST(WaveDirection, MatrixMixesWhenNoChangeFunctionIsSet) {
    Wave wave;
    wave.init("", 1);
    Dir d = {1, 0, -1};
    wave.updateDir(d.data());
    EXPECT_EQ(d, Dir({0, -1, 1}));
    // init can be called again on the same object and replaces its model.
    wave.init("model=revRGB", 1);
    d = {3, -2, 0};
    wave.updateDir(d.data());
    EXPECT_EQ(d, Dir({-3, 2, 0}));
}

}  // namespace
}  // namespace lumen::animtest
