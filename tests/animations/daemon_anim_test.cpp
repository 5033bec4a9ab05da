// The animations through the daemon in fake mode: "wanim" paints what "dump" shows.
#include <gtest/gtest.h>

#include <string>

#include "daemon_process.h"

namespace lumend::test {
namespace {

// Repeats s n times, so a bar's dump text is built from repeated six-digit LED colours.
std::string times(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// A dump reply of two bars.
std::string dump(const std::string& bar0, const std::string& bar1) {
    // Each bar line ends with a newline, and the reply ends with an empty line.
    return bar0 + "\n" + bar1 + "\n\n";
}

// Eight white LEDs make one bar.
const std::string kWhiteBar = times("ffffff", 8);

class DaemonAnimations : public ::testing::Test {
  protected:
    // Two fake bars under a Unary widget "1" over all their LEDs, every LED lit (white).
    void SetUp() override {
        // Widget 1 spans bars 0 to 1 and LEDs 0 to 7.
        session.run("wcreate 1 Unary 0 1 0 7");
        // Lights all 16 LEDs, so the dump shows the ON table.
        session.run("wset 1 16");
        ASSERT_EQ(session.run("dump", true).reply, dump(kWhiteBar, kWhiteBar));
    }
    std::string dumped() { return session.run("dump", true).reply; }

    // Each test gets its own daemon, started with these arguments, and its own session.
    Daemon daemon{{.args = {"-n", "-f", "2"}}};
    Session session{daemon};
};

TEST_F(DaemonAnimations, ListedWithTheirDescriptions) {
    EXPECT_EQ(session.run("anims", true).reply,
              "Color (LAYER COLOR...)Just set a color\n"
              "Propagate (pattern=MODEL target=LAYER dir=x,y pos=x,y) propagation\n"
              "Wave (model=MODOEL target=LAYER) A nice wave\n\n");
}

// Frequency 0 applies exactly one step, so each dump follows from the previous one: right shifts
// the alternating colours by one LED and turns the last LED of bar 1 black, and revR lowers red
// from ff to fe.
TEST_F(DaemonAnimations, OneStepAtFrequencyZero) {
    struct {
        const char* line;
        std::string bar0, bar1;
    } const steps[] = {
        {"wanim 1 Color 0 1 ff0000 00ff00", times("ff000000ff00", 4), times("ff000000ff00", 4)},
        {"wanim 1 Propagate 0 pattern=right", times("00ff00ff0000", 4),
         times("00ff00ff0000", 3) + "00ff00000000"},
        {"wanim 1 Color 0 1 ffffff", kWhiteBar, kWhiteBar},
        {"wanim 1 Wave 0 model=revR", times("feffff", 8), times("feffff", 8)},
    };
    for (const auto& step : steps) {
        session.run(step.line);
        EXPECT_EQ(dumped(), dump(step.bar0, step.bar1)) << step.line;
    }
}

TEST_F(DaemonAnimations, ErrorsAreReportedOnStandardError) {
    // The Color error is prefixed and has no newline, while the Wave message arrives exactly as
    // printed.
    EXPECT_EQ(session.run("wanim 1 Color 0 1 ff00").err,
              "Error setting animation: Invalid color string size");
    EXPECT_EQ(session.run("wanim 1 Wave 0 target=9").err, "invalid target 9\n");
    // Neither failed command changed what the bars show.
    EXPECT_EQ(dumped(), dump(kWhiteBar, kWhiteBar));
}

TEST_F(DaemonAnimations, RunningAnimationKeepsChangingUntilStopped) {
    session.run("wanim 1 Wave 200 model=revRGB");
    const std::string first = dumped();
    std::string later = first;
    // Polls up to 100 times, 10 ms apart, for the dump to change.
    for (int i = 0; i < 100 && later == first; ++i) {
        std::this_thread::sleep_for(10ms);
        later = dumped();
    }
    EXPECT_NE(later, first);

    session.run("wstop 1");
    const std::string stopped = dumped();
    // After wstop, 50 ms with no change show that no step is still running.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(dumped(), stopped);
}

}  // namespace
}  // namespace lumend::test
