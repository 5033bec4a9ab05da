/*
 * Checks how a Combiner paints its Region of a Group and how it drives animations. The fixture
 * builds a recording client over seven bars, a group over them, a region of bars 1 to 5 and LEDs 2
 * to 6, and a combiner over that region. Painting writes group.colors and sends one client call
 * per bar of the region. Animations come from the shared factory, and TestProbe records each
 * step's thread, frame, frequency, text and callback instance in a shared log that tests wait on.
 * Frequency zero runs a single step on the caller's thread, and any other frequency runs steps on
 * a thread of the combiner's own, which tests inspect through _p.
 */
#include "lumen/combiner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "combiner_impl.h"
#include "probe_animations.h"
#include "recording_client.h"

namespace lumen {
namespace {

using test::deviceNames;
using test::probeLog;
using test::ProbeStep;
using test::RecordingClient;

// True when all three channels of c equal r, g and b.
bool isColour(const RGB& c, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return c.r == r && c.g == g && c.b == b;
}

// A combiner over bars 1 to 5, LEDs 2 to 6, of a group of 7 bars: 25 LEDs.
class CombinerTest : public testing::Test {
  protected:
    // The probe log is shared, so it is cleared to keep steps from an earlier test's thread from
    // satisfying this test's waits.
    void SetUp() override { probeLog().clear(); }

    // Colour of region LED `index` in the group.
    const RGB& ledColour(std::size_t index) const {
        // The region is five LEDs wide per bar, so index 12 maps to bar 1 + 12 / 5 = 3 and LED 2 +
        // 12 % 5 = 4.
        return group.colors[region.firstDev + index / 5].colors[region.firstLed + index % 5];
    }

    // Waits for a probe step that satisfies `pred`, recorded after `from` steps.
    template <class Pred>
    void expectStep(std::size_t from, Pred pred) {
        // Only steps recorded at position `from` or later are tested against pred.
        EXPECT_TRUE(probeLog().waitFor(from, pred)) << "no such step came";
    }

    // Idle means no running flag and no thread object still held, so a finished thread must also
    // have been released.
    bool idle() const { return !combiner._p->running && !combiner._p->thread; }

    // Members are built in declaration order, each from the one before, and destroyed in reverse,
    // so the combiner goes before the region and group it paints.
    RecordingClient client{deviceNames(7)};
    Group group{client, client.names};
    Region region{group, 1, 5, 2, 6};
    Combiner combiner{region};
};

TEST_F(CombinerTest, NewCombinerPaintsItsRegionBlack) {
    // Every LED starts grey, so LEDs turned black show exactly what the region covers.
    for (DeviceColor& color : group.colors) {
        color.set(static_cast<unsigned char>(0x33));
    }
    combiner.setColor();
    for (unsigned int d = 0; d < 7; ++d) {
        for (unsigned int l = 0; l < 8; ++l) {
            const bool inside = d >= 1 && d <= 5 && l >= 2 && l <= 6;
            const std::uint8_t v = inside ? 0 : 0x33;
            EXPECT_TRUE(isColour(group.colors[d].colors[l], v, v, v)) << d << "/" << l;
        }
    }
    // One client call per bar of the region, D1 to D5 in order; bars outside it are never sent.
    ASSERT_EQ(client.calls.size(), 5u);
    for (unsigned int i = 0; i < 5; ++i) {
        EXPECT_EQ(client.calls[i].serial, "D" + std::to_string(i + 1));
    }
}

TEST_F(CombinerTest, SetDataBinaryLightsTheSetBits) {
    // 5 is binary 101, so region LEDs 0 and 2 turn ON and show white, and the rest stay OFF and
    // black.
    combiner.setDataBinary(5);
    const Combiner::State* state = combiner.stateData();
    for (std::size_t i = 0; i < combiner.size(); ++i) {
        const bool lit = i == 0 || i == 2;
        EXPECT_EQ(state[i], lit ? Combiner::ON : Combiner::OFF) << i;
        const std::uint8_t v = lit ? 255 : 0;
        EXPECT_TRUE(isColour(ledColour(i), v, v, v)) << i;
    }
    EXPECT_EQ(client.calls.size(), 5u);
}

TEST_F(CombinerTest, EachStateShowsItsLayersInitialColour) {
    // State k shows grey level expected[k]; for example LED 7 gets state 7 % 5 = 2 and shows 85.
    const std::uint8_t expected[Combiner::layerCount] = {0, 255, 85, 170, 255};
    Combiner::State* state = combiner.stateData();
    for (std::size_t i = 0; i < combiner.size(); ++i) {
        state[i] = static_cast<Combiner::State>(i % Combiner::layerCount);
    }
    combiner.setColor();
    for (std::size_t i = 0; i < combiner.size(); ++i) {
        const std::uint8_t v = expected[i % Combiner::layerCount];
        EXPECT_TRUE(isColour(ledColour(i), v, v, v)) << i;
    }
}

TEST_F(CombinerTest, AnimationTableShowsOnlyOnLedsInState) {
    // Bits 0, 2 and 12 are set; at frequency 0 TestRedOn runs once on this thread, so its colours
    // can be checked right away.
    combiner.setDataBinary(0b1000000000101);
    combiner.selectAnimation("TestRedOn", 0, "");
    for (std::size_t i = 0; i < combiner.size(); ++i) {
        const bool lit = i == 0 || i == 2 || i == 12;
        EXPECT_TRUE(lit ? isColour(ledColour(i), 255, 0, 0) : isColour(ledColour(i), 0, 0, 0)) << i;
    }
}

TEST_F(CombinerTest, WidthCountsBarsAndBaseSetDataIsRefused) {
    // Width counts bars (5) and size counts LEDs (5 bars by 5 LEDs = 25).
    EXPECT_EQ(combiner.width(), 5u);
    EXPECT_EQ(combiner.size(), 25u);
    try {
        // The base class accepts no text value and throws with this message.
        combiner.setData("1");
        FAIL() << "base setData accepted a value";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Call to unimplemented setData");
    }
}

// Region of `bars` bars by `leds` LEDs, and whether it exceeds the 32 LEDs a binary value can
// cover.
struct BinaryCase {
    unsigned int bars, leds;
    bool tooBig;
};

// Lets gtest name a case by its dimensions.
void PrintTo(const BinaryCase& c, std::ostream* os) {
    *os << c.bars << " x " << c.leds;
}

class CombinerBinary : public testing::TestWithParam<BinaryCase> {};

// 4 by 8 = 32 LEDs are accepted; 11 by 3 = 33 and 5 by 7 = 35 are refused before any state changes
// or any call is made.
TEST_P(CombinerBinary, LimitsRegionsToThirtyTwoLeds) {
    const BinaryCase& c = GetParam();
    RecordingClient client(deviceNames(c.bars));
    Group group(client, client.names);
    Region region(group, 0, c.bars - 1, 0, c.leds - 1);
    Combiner combiner(region);
    // Sets bits 0 and 31, so on a 32-LED region the first and last LEDs turn ON.
    const unsigned int value = 0x80000001u;
    if (c.tooBig) {
        try {
            combiner.setDataBinary(value);
            FAIL() << "accepted " << region.size() << " LEDs";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Region too big");
        }
        EXPECT_TRUE(client.calls.empty());
        for (std::size_t i = 0; i < combiner.size(); ++i) {
            EXPECT_EQ(combiner.stateData()[i], Combiner::OFF);
        }
        return;
    }
    combiner.setDataBinary(value);
    for (std::size_t i = 0; i < combiner.size(); ++i) {
        EXPECT_EQ(combiner.stateData()[i], i == 0 || i == 31 ? Combiner::ON : Combiner::OFF);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CombinerBinary,
                         testing::Values(BinaryCase{4, 8, false}, BinaryCase{11, 3, true},
                                         BinaryCase{5, 7, true}));

TEST_F(CombinerTest, FrequencyZeroIsOneCallOnTheCallersThread) {
    // Frequency 0 runs one step at once on this thread with frame 0 and is not kept as the
    // selected animation.
    combiner.selectAnimation("TestProbe", 0, "p=1");
    const std::vector<ProbeStep> steps = probeLog().steps();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].thread, std::this_thread::get_id());
    EXPECT_EQ(steps[0].frame, 0u);
    EXPECT_EQ(steps[0].freq, 0u);
    EXPECT_EQ(steps[0].params, "p=1");
    EXPECT_TRUE(idle());
    EXPECT_EQ(combiner._p->animationName, "") << "a one-off call is not stored";
    // Stopping after a one-off step starts nothing and adds no step.
    combiner.stopAnimation();
    EXPECT_EQ(probeLog().steps().size(), 1u);
}

TEST_F(CombinerTest, RunningAnimationStepsOnItsOwnThread) {
    // Any non-zero frequency steps on another thread, and setFrequency changes the frequency later
    // steps see.
    combiner.selectAnimation("TestProbe", 200, "x");
    expectStep(0, [](const ProbeStep& s) {
        return s.thread != std::this_thread::get_id() && s.freq == 200 && s.params == "x" &&
               s.frame == 0;
    });
    combiner.setFrequency(500);
    const std::size_t seen = probeLog().steps().size();
    expectStep(seen, [](const ProbeStep& s) { return s.freq == 500; });
    combiner.stopAnimation();
    EXPECT_TRUE(idle());
    const std::size_t afterStop = probeLog().steps().size();
    // Leaves a stray step 20 ms to show up after stopAnimation returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(probeLog().steps().size(), afterStop) << "steps after stopAnimation returned";
    EXPECT_EQ(combiner._p->animationName, "TestProbe") << "stopping keeps the selection";
}

// Same name and text keep the callback: the factory ran once and every step came from instance 1,
// only the frequency changes.
TEST_F(CombinerTest, SameNameAndTextRetunesTheRunningCallback) {
    combiner.selectAnimation("TestProbe", 1000, "a");
    expectStep(0, [](const ProbeStep&) { return true; });
    combiner.selectAnimation("TestProbe", 2000, "a");
    const std::size_t seen = probeLog().steps().size();
    expectStep(seen, [](const ProbeStep& s) { return s.freq == 2000; });
    EXPECT_EQ(probeLog().factoryCalls(), 1);
    for (const ProbeStep& s : probeLog().steps()) {
        EXPECT_EQ(s.instance, 1);
    }
}

// New text makes the factory build a second callback; any step carrying "a" must still come from
// instance 1.
TEST_F(CombinerTest, OtherTextRestartsWithAFreshCallback) {
    combiner.selectAnimation("TestProbe", 1000, "a");
    expectStep(0, [](const ProbeStep&) { return true; });
    combiner.selectAnimation("TestProbe", 1000, "b");
    EXPECT_EQ(probeLog().factoryCalls(), 2);
    const std::size_t seen = probeLog().steps().size();
    expectStep(seen, [](const ProbeStep& s) { return s.params == "b"; });
    for (const ProbeStep& s : probeLog().steps()) {
        EXPECT_EQ(s.instance, s.params == "a" ? 1 : 2) << "an old callback ran after the restart";
    }
}

// The old animation is stopped before the name lookup throws out_of_range, while its name and
// frequency stay stored.
TEST_F(CombinerTest, UnknownNameStopsTheOldAnimationFirst) {
    combiner.selectAnimation("TestProbe", 1000, "a");
    expectStep(0, [](const ProbeStep&) { return true; });
    try {
        combiner.selectAnimation("NoSuchAnimation", 1000, "a");
        FAIL() << "an unknown animation was accepted";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "map::at");
    }
    EXPECT_TRUE(idle());
    EXPECT_EQ(combiner._p->animationName, "TestProbe");
    EXPECT_EQ(combiner._p->frequency, 1000u);
}

TEST_F(CombinerTest, FrequencyZeroLeavesARunningAnimationAlone) {
    combiner.selectAnimation("TestProbe", 1000, "a");
    expectStep(0, [](const ProbeStep&) { return true; });
    // With frequency 0 an unknown name still throws, but the running animation is left alone.
    EXPECT_THROW(combiner.selectAnimation("NoSuchAnimation", 0, ""), std::out_of_range);
    combiner.selectAnimation("TestProbe", 0, "once");
    const auto caller = std::this_thread::get_id();
    // Searching from 0 finds the one-off step, taken on this thread while the thread keeps running
    // with text "a".
    expectStep(0, [&](const ProbeStep& s) { return s.params == "once" && s.thread == caller; });
    EXPECT_TRUE(combiner._p->running);
    EXPECT_EQ(combiner._p->animationParameters, "a");
    const std::size_t seen = probeLog().steps().size();
    expectStep(seen, [](const ProbeStep& s) { return s.params == "a"; });
}

// Stopping twice with nothing running neither throws nor paints.
TEST_F(CombinerTest, StopOnAnIdleCombinerDoesNothing) {
    combiner.stopAnimation();
    combiner.stopAnimation();
    EXPECT_TRUE(idle());
    EXPECT_TRUE(client.calls.empty());
}

TEST_F(CombinerTest, FactoryErrorLeavesTheCombinerIdle) {
    combiner.selectAnimation("TestProbe", 1000, "a");
    expectStep(0, [](const ProbeStep&) { return true; });
    // A factory that throws leaves the combiner idle, and a later selection starts normally.
    EXPECT_THROW(combiner.selectAnimation("TestBadFactory", 10, ""), std::runtime_error);
    EXPECT_TRUE(idle());
    combiner.selectAnimation("TestProbe", 1000, "again");
    const std::size_t seen = probeLog().steps().size();
    expectStep(seen, [](const ProbeStep& s) { return s.params == "again"; });
}

TEST_F(CombinerTest, StopWakesAPausingThreadAtOnce) {
    // pauseFor(1) is one second, so stopAnimation returning within 500 ms shows the pause is cut
    // short.
    combiner.selectAnimation("TestProbe", 1, "slow");  // pauses a second after each step
    expectStep(0, [](const ProbeStep&) { return true; });
    const auto start = std::chrono::steady_clock::now();
    combiner.stopAnimation();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_TRUE(idle());
}

TEST(CombinerPause, FollowsTheFrequency) {
    // The pause is 1,000,000 / frequency microseconds with integer division, so 3 gives 333333 and
    // 1000001 gives 0; frequency 0 gives 0 rather than a division.
    const std::pair<unsigned int, long> cases[] = {{0, 0},       {1, 1000000}, {3, 333333},
                                                   {10, 100000}, {1000000, 1}, {1000001, 0}};
    for (const auto& [frequency, micros] : cases) {
        EXPECT_EQ(CombinerImpl::pauseFor(frequency).count(), micros) << frequency;
    }
}

TEST_F(CombinerTest, ThrowingCallbackStopsOnlyItsOwnAnimation) {
    // A second combiner over all of bar 0, outside the failing one's region, whose animation must
    // keep stepping.
    Region otherRegion(group, 0, 0, 0, 7);
    Combiner other(otherRegion);
    other.selectAnimation("TestProbe", 1000, "keeps going");

    testing::internal::CaptureStderr();
    combiner.selectAnimation("TestThrow", 1000, "");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Waits, for up to 20 seconds, until the error has cleared the running flag.
    while (combiner._p->running && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Join the ended thread before reading what it wrote.
    combiner.stopAnimation();
    const std::string written = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(idle());
    EXPECT_NE(written.find("bad colour text"), std::string::npos) << written;
    // The error is written as exactly one line, ending in a newline.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1) << written;
    EXPECT_EQ(written.back(), '\n');

    const std::size_t seen = probeLog().steps().size();
    expectStep(seen, [](const ProbeStep& s) { return s.params == "keeps going"; });
    EXPECT_TRUE(other._p->running);

    // After an error the combiner can be started again.
    combiner.selectAnimation("TestProbe", 1000, "restarted");
    expectStep(seen, [](const ProbeStep& s) { return s.params == "restarted"; });
}

// A thread that ended on an error must be joined by whatever comes next, destruction too.
TEST_F(CombinerTest, ThreadEndedByAnErrorIsJoinedOnDestruction) {
    testing::internal::CaptureStderr();
    {
        Combiner failing(region);
        failing.selectAnimation("TestThrow", 1000, "");
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (failing._p->running && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(failing._p->running);
    }
    // Read only once the failing combiner has been destroyed and its thread joined.
    testing::internal::GetCapturedStderr();
}

TEST(CombinerRegistry, CreatesOnlyRegisteredKinds) {
    RecordingClient client(deviceNames(5));
    Group group(client, client.names);
    // Unknown kinds give nullptr without painting, and names are case sensitive: "digit" is not
    // "Digit".
    EXPECT_EQ(Combiner::create(group, "NoSuchWidget", "0 0 0 0 0"), nullptr);
    EXPECT_EQ(Combiner::create(group, "digit", "0 0 0 0 0"), nullptr);
    EXPECT_TRUE(client.calls.empty());

    // The whole list is compared, so exactly these two kinds, with these descriptions, are
    // registered, in this order.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Digit", "(firstDev firstLed rotate swapx swapy) One digit from 0 to 9"},
        {"Unary", "(firstDev lastDev firstLed lastLed) Simple unary counter"}};
    EXPECT_EQ(Combiner::listCombiners(), expected);
}

TEST(CombinerRegistry, ListsAnimationsByAscendingName) {
    const auto list = Combiner::listAnimations();
    // Sorted as pairs, which orders them by name first.
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
    // Registered by the probe animations alongside the other test animations.
    const std::pair<std::string, std::string> probe{"TestProbe", "(anything) records its steps"};
    EXPECT_NE(std::find(list.begin(), list.end(), probe), list.end());
}

}  // namespace
}  // namespace lumen
