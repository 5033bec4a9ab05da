// Widget commands: listings, creation, values, animations and their failures.
#include <gtest/gtest.h>

#include "daemon_process.h"

namespace lumend::test {
namespace {

using Reports = std::vector<std::pair<std::string, std::string>>;

const std::string black(6, '0');
const std::string white(6, 'f');

// Builds one bar's dump line: eight LEDs of six hex digits each, `on` for listed LEDs and black
// for the others; leds({0, 4}) gives ffffff, eighteen zeros, ffffff, eighteen zeros, 48 digits in
// all.
std::string leds(std::initializer_list<int> lit, const std::string& on = white) {
    std::string text;
    for (int led = 0; led < 8; ++led) {
        bool isLit = false;
        for (int l : lit) {
            isLit = isLit || l == led;
        }
        text += isLit ? on : black;
    }
    return text;
}

// The glyph of 0 on bars 0 to 4, LEDs 0 to 4.
const std::string zeroGlyph[5] = {leds({0, 1, 2, 3, 4}), leds({0, 4}), leds({0, 4}), leds({0, 4}),
                                  leds({0, 1, 2, 3, 4})};

// Joins bar lines, each with its newline, and adds the empty line ending every dump; dumpOf({})
// gives just "\n".
std::string dumpOf(std::initializer_list<std::string> records) {
    std::string text;
    for (const std::string& r : records) {
        text += r + "\n";
    }
    return text + "\n";
}

// "anims extra" gets the full list, so words after the command are ignored; each listing ends with
// an empty line.
TEST(WidgetCommands, ListingsOfWidgetKindsAndAnimations) {
    Daemon daemon({.args = {"-n", "-f", "1"}});
    Session session(daemon);
    EXPECT_EQ(session.run("wlist", true).reply,
              "Digit (firstDev firstLed rotate swapx swapy) One digit from 0 to 9\n"
              "Unary (firstDev lastDev firstLed lastLed) Simple unary counter\n\n");
    EXPECT_EQ(session.run("anims extra", true).reply,
              "Color (LAYER COLOR...)Just set a color\n"
              "Propagate (pattern=MODEL target=LAYER dir=x,y pos=x,y) propagation\n"
              "Wave (model=MODOEL target=LAYER) A nice wave\n\n");
}

// Each case must write exactly the given text to standard error and nothing to the connection;
// "wfoo d 1" and "wstop d" on an existing widget write nothing at all.
TEST(WidgetCommands, MessagesGoToStandardErrorAndNothingToTheConnection) {
    Daemon daemon({.args = {"-n", "-f", "5"}});
    Session session(daemon);
    session.run("wcreate d Digit 0 0 0 0 0");
    const std::pair<const char*, const char*> cases[] = {
        {"wcreate x Clock 1 2", "Widget creation failed"},
        {"wcreate x", "Widget creation failed"},
        {"wset x 1", "No such widget x\n"},
        {"wset", "No such widget \n"},
        {"wfoo d 1", ""},
        {"wfoo x", "No such widget x\n"},
        {"wanim d Sparkle 5", "Error setting animation: map::at"},
        {"wanim d Color", "wanim: missing or invalid frequency\n"},
        {"wanim d Color fast 1 ff0000", "wanim: missing or invalid frequency\n"},
        {"wfreq d", "wfreq: missing or invalid frequency\n"},
        {"wstop d", ""},
        {"wstop x", "No such widget x\n"},
    };
    for (const auto& [line, err] : cases) {
        const Outcome o = session.run(line);
        EXPECT_EQ(o.err, err) << line;
        EXPECT_EQ(o.reply, "") << line;
    }
}

// Out-of-range regions, digit values outside 0 to 9 and a colour string of the wrong size each
// give one "failed" message and leave the widget as it was.
TEST(WidgetCommands, FailuresOfWidgetsAreReportedAndTheDaemonGoesOn) {
    Daemon daemon({.args = {"-n", "-f", "5"}});
    Session session(daemon);
    session.run("wcreate d Digit 0 0 0 0 0");
    const std::pair<const char*, const char*> cases[] = {
        {"wcreate e Digit 0 4", "wcreate failed: Region out of range\n"},
        {"wcreate e Unary 2 9 0 7", "wcreate failed: Region out of range\n"},
        {"wset d 10", "wset failed: Digit value must be between 0 and 9\n"},
        {"wset d -1", "wset failed: Digit value must be between 0 and 9\n"},
        {"wanim d Color 0 1 12345", "Error setting animation: Invalid color string size"},
    };
    for (const auto& [line, err] : cases) {
        const Outcome o = session.run(line);
        EXPECT_EQ(o.err, err) << line;
        EXPECT_EQ(o.reply, "") << line;
    }
    // The digit still shows 0 and later commands are served.
    const std::string dump = session.run("dump", true).reply;
    EXPECT_EQ(dump, dumpOf({zeroGlyph[0], zeroGlyph[1], zeroGlyph[2], zeroGlyph[3], zeroGlyph[4]}));
    EXPECT_EQ(session.run("wset e 1").err, "No such widget e\n");
}

TEST(WidgetCommands, ValuesAndColourAnimationShowInTheDump) {
    Daemon daemon({.args = {"-n", "-f", "2"}});
    Session session(daemon);
    // A Unary over bars 0 and 1, LEDs 0 to 7, set to 10 lights all eight LEDs of bar 0 and the
    // first two of bar 1.
    session.run("wcreate u Unary 0 1 0 7");
    session.run("wset u 10");
    EXPECT_EQ(session.run("dump", true).reply,
              dumpOf({leds({0, 1, 2, 3, 4, 5, 6, 7}), leds({0, 1})}));
    // The animation text keeps everything after the frequency.
    session.run("wanim u Color 0 1 00ff00 \t");
    // Here 0 is the frequency and "1 00ff00 \t" the rest; the lit LEDs turn green and the unlit
    // ones stay black.
    const std::string green = "00ff00";
    EXPECT_EQ(session.run("dump", true).reply,
              dumpOf({leds({0, 1, 2, 3, 4, 5, 6, 7}, green), leds({0, 1}, green)}));
}

// Five bars on paths 0001:0001:00 to 0001:0005:00; creating the digit must send exactly one report
// per bar, in that order, each with its glyph row at brightness 255.
TEST(WidgetCommands, WidgetPaintsRealBarsAtFullBrightness) {
    std::string bars;
    for (int i = 1; i <= 5; ++i) {
        bars += "serial=" + std::to_string(i) + " path=0001:000" + std::to_string(i) + ":00;";
    }
    Daemon daemon({.args = {"-n"}, .bars = bars, .reportLog = true});
    Session session(daemon);
    Reports expected;
    for (int i = 0; i < 5; ++i) {
        expected.emplace_back("0001:000" + std::to_string(i + 1) + ":00",
                              colorReport(zeroGlyph[i], 255));
    }
    EXPECT_EQ(session.run("wcreate d Digit 0 0 0 0 0").reports, expected);

    // A group name that is no bar: painting fails with "No such device", reported once.
    session.run("reorder 00000001 00000002 00000003 00000004 gone");
    const Outcome o = session.run("wset d 8");
    EXPECT_EQ(o.err, "wset failed: No such device\n");
    EXPECT_EQ(o.reports.size(), 4u);
    // The unknown name stays in the group after the failed paint.
    EXPECT_EQ(session.run("devices", true).reply,
              "00000001\n00000002\n00000003\n00000004\ngone\n\n");
}

}  // namespace
}  // namespace lumend::test
