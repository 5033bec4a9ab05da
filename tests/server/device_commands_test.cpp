// Device commands against emulated bars: what reaches each bar, what is replied, what is
// reported on standard error.
#include <gtest/gtest.h>

#include "daemon_process.h"

namespace lumend::test {
namespace {

using Reports = std::vector<std::pair<std::string, std::string>>;

// Zero or negative `times` gives "". repeat("80", 24) gives 48 characters.
std::string repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// One dump record: 24 zero bytes in hex.
const std::string zeros48(48, '0');

// The tests below expect group positions 0, 1 and 2 to be the bars A, B and C, in the order they
// are listed here.
constexpr const char* threeBars =
    "serial=A0000001 path=0001:0001:00; serial=B0000002 path=0001:0002:00;"
    "serial=C0000003 path=0001:0003:00";

// The help reply comes for any first word that begins with a lowercase h, even after leading
// blanks. Other unknown words get an "invalid command" line on stderr and no reply. Blank lines
// give nothing.
TEST(DeviceCommands, HelpForEveryWordBeginningWithH) {
    Daemon daemon({.args = {"-n", "-f", "1"}});
    Session session(daemon);
    const std::string help =
        "devices: space-separated device list\n"
        "stop DEVICES...: stop embeded animation\n"
        "start DEVICES..: start embeded animation\n"
        "color COL BRIGHTNESS DEVICES...: set color(3,6,24,48 bytes: hex values)\n"
        "anims: list available animations\n"
        "wlist: list available widgets\n"
        "wcreate UID NAME ARGS: create a new widget\n"
        "wset UID VAL: set widget displayed value\n"
        "wanim UID ANIM FREQ ANIMARGS: assign animation to widget\n"
        "wfreq UID FREQ: change current animation frequency\n"
        "wstop UID: stop animation\n"
        "dump: dump color state of all devices\n"
        "reorder DEVICES...: Update ordering of devices\n"
        "\n";
    for (const char* line : {"help", "h", "hello world", "  \thelp"}) {
        const Outcome o = session.run(line, true);
        EXPECT_EQ(o.reply, help) << line;
        EXPECT_EQ(o.err, "") << line;
    }
    // Matching is case sensitive, and "devicesx" shows that "devices" must be the whole word.
    for (const char* word : {"Help", "devicesx", "Dump"}) {
        const Outcome o = session.run(word);
        EXPECT_EQ(o.reply, "") << word;
        EXPECT_EQ(o.err, std::string("invalid command ") + word + "\n");
    }
    // A trailing carriage return counts as blank.
    for (const char* blank : {"", "   ", "\t \r"}) {
        const Outcome o = session.run(blank);
        EXPECT_EQ(o.reply, "");
        EXPECT_EQ(o.err, "");
    }
}

// With "-f 3" the expected device names are 0, 1 and 2, each with a black dump record.
TEST(DeviceCommands, DevicesAndDumpFollowTheGroupInFakeMode) {
    Daemon daemon({.args = {"-n", "-f", "3"}});
    Session session(daemon);
    EXPECT_EQ(session.run("devices and more words", true).reply, "0\n1\n2\n\n");
    EXPECT_EQ(session.run("dump", true).reply, zeros48 + "\n" + zeros48 + "\n" + zeros48 + "\n\n");
    // Fake devices are no bars: device commands find none of them.
    const Outcome o = session.run("stop 0 2");
    // Each not-found message is written without a newline, so they run together.
    EXPECT_EQ(o.err, "Device not found: 0Device not found: 2");
    EXPECT_EQ(o.reply, "");

    // With no devices, both replies are only the terminating empty line.
    Daemon empty({.args = {"-n", "-f", "0"}});
    Session none(empty);
    EXPECT_EQ(none.run("devices", true).reply, "\n");
    EXPECT_EQ(none.run("dump", true).reply, "\n");
}

TEST(DeviceCommands, ReorderReplacesNamesAndResizesTheColourList) {
    Daemon daemon({.args = {"-n", "-f", "2"}});
    Session session(daemon);
    // A widget paints position 1 white so that colour records can be told apart.
    session.run("wcreate u Unary 1 1 0 7");
    session.run("wset u 8");
    const std::string white(48, 'f');
    EXPECT_EQ(session.run("dump", true).reply, zeros48 + "\n" + white + "\n\n");

    // Same length: only the names change, and records stay at their positions.
    session.run("reorder 1 0");
    EXPECT_EQ(session.run("devices", true).reply, "1\n0\n\n");
    // The records stay where they are.
    EXPECT_EQ(session.run("dump", true).reply, zeros48 + "\n" + white + "\n\n");

    // Growing to three keeps the two records and appends a black one.
    session.run("reorder x y z");
    EXPECT_EQ(session.run("devices", true).reply, "x\ny\nz\n\n");
    EXPECT_EQ(session.run("dump", true).reply, zeros48 + "\n" + white + "\n" + zeros48 + "\n\n");

    // Shrinking to one keeps only position 0.
    session.run("reorder a");
    EXPECT_EQ(session.run("dump", true).reply, zeros48 + "\n\n");
    // The widget's position is gone: painting it touches nothing and fails nothing.
    const Outcome o = session.run("wset u 3");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(session.run("dump", true).reply, zeros48 + "\n\n");

    // An empty reorder empties both lists.
    session.run("reorder");
    EXPECT_EQ(session.run("devices", true).reply, "\n");
    EXPECT_EQ(session.run("dump", true).reply, "\n");
}

TEST(DeviceCommands, ColourTextsReachTheBarWithTheGivenBrightness) {
    Daemon daemon({.args = {"-n"}, .bars = "serial=12345678 path=0001:0001:00", .reportLog = true});
    Session session(daemon);
    struct Case {
        const char* colour;
        const char* brightness;
        std::string bytes;  // the 24 colour bytes as received
        unsigned level;
    };
    const std::string leds48 = "0123456789abcdef0011223344556677fedcba9876543210";
    // Colour texts expand as follows. One hex digit becomes the high nibble of every byte ("8"
    // gives 80 x24). Two digits fill every byte. Three or six digits give one LED, repeated 8
    // times ("abc" gives a0b0c0). Twenty-four digits give eight 3-digit LEDs. Forty-eight are
    // taken as they are. Non-hex text gives black, and brightness 300 reaches the bar as 44.
    const Case cases[] = {
        {"8", "50", repeat("80", 24), 50},
        {"4c", "50", repeat("4c", 24), 50},
        {"abc", "255", repeat("a0b0c0", 8), 255},
        {"ff8000", "0", repeat("ff8000", 8), 0},
        {"f000f000ffff000880088808", "1",
         "f00000"
         "00f000"
         "0000f0"
         "f0f0f0"
         "000000"
         "808000"
         "008080"
         "800080",
         1},
        {leds48.c_str(), "300", leds48, 300 % 256},
        {"zz0000", "7", zeros48, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        const Outcome o =
            session.run(std::string("color ") + c.colour + " " + c.brightness + " 12345678");
        // The daemon echoes the expanded 24 bytes on stderr.
        EXPECT_EQ(o.err, c.bytes + "\n");
        EXPECT_EQ(o.reply, "");
        EXPECT_EQ(o.reports, (Reports{{"0001:0001:00", colorReport(c.bytes, c.level)}}));
    }
    // "color" goes straight to the bar: the group's colours are untouched.
    EXPECT_EQ(session.run("dump", true).reply, zeros48 + "\n\n");
}

// Bad sizes (5 and 7 digits) and bad or missing brightness, including a value past the 32-bit
// unsigned range, are reported before any device is looked up.
TEST(DeviceCommands, ColourErrorsTouchNoBar) {
    Daemon daemon({.args = {"-n"}, .bars = "serial=12345678 path=0001:0001:00", .reportLog = true});
    Session session(daemon);
    const std::pair<const char*, const char*> cases[] = {
        {"color abcde 50 0", "Invalid color: Invalid color string size\n"},
        {"color 1234567 50 12345678", "Invalid color: Invalid color string size\n"},
        {"color f00", "color: missing or invalid brightness\n"},
        {"color f00 bright 0", "color: missing or invalid brightness\n"},
        {"color", "color: missing or invalid brightness\n"},
        {"color f00 4294967296 0", "color: missing or invalid brightness\n"},
    };
    for (const auto& [line, err] : cases) {
        const Outcome o = session.run(line);
        EXPECT_EQ(o.err, err) << line;
        EXPECT_EQ(o.reply, "") << line;
        EXPECT_TRUE(o.reports.empty()) << line;
    }
}

// A device word is either an exact, case-sensitive serial or a decimal group position. "0x1", "01"
// and "+0" are read as 1, 1 and 0. Words are handled in order, and repeats are sent again. Unknown
// words each add a message, and "start" with no words does nothing.
TEST(DeviceCommands, DeviceWordsNameBarsBySerialOrGroupPosition) {
    Daemon daemon({.args = {"-n"}, .bars = threeBars, .reportLog = true});
    Session session(daemon);
    // Per these expectations, stop sends code 3 and start sends code 2.
    const std::string stop = plainReport(3);
    const std::string start = plainReport(2);
    const std::string a = "0001:0001:00", b = "0001:0002:00", c = "0001:0003:00";
    struct Case {
        const char* line;
        Reports reports;
        const char* err;
    };
    const Case cases[] = {
        {"stop B0000002", {{b, stop}}, ""},
        {"stop 0", {{a, stop}}, ""},
        {"start 2 0x1 01 +0", {{c, start}, {b, start}, {b, start}, {a, start}}, ""},
        {"stop b0000002", {}, "Device not found: b0000002"},
        {"stop 3 -1 1abc 0x",
         {},
         "Device not found: 3Device not found: -1Device not found: 1abcDevice not found: 0x"},
        {"stop xyz 1", {{b, stop}}, "Device not found: xyz"},
        {"start", {}, ""},
        {"stop 0 0", {{a, stop}, {a, stop}}, ""},
    };
    for (const Case& k : cases) {
        const Outcome o = session.run(k.line);
        EXPECT_EQ(o.reports, k.reports) << k.line;
        EXPECT_EQ(o.err, k.err) << k.line;
        EXPECT_EQ(o.reply, "") << k.line;
    }

    // Positions follow a reorder at once; a name that is no bar is reported by that name.
    session.run("reorder C0000003 A0000001 B0000002");
    EXPECT_EQ(session.run("devices", true).reply, "C0000003\nA0000001\nB0000002\n\n");
    EXPECT_EQ(session.run("stop 0").reports, (Reports{{c, stop}}));
    // Position 0 now names no bar. "color" prints its expansion first and the not-found message
    // after it, and only position 1 reaches B.
    session.run("reorder nobar B0000002");
    const std::string red = repeat("f00000", 8);
    const Outcome o = session.run("color f00 9 0 1");
    EXPECT_EQ(o.err, red + "\nDevice not found: nobar");
    EXPECT_EQ(o.reports, (Reports{{b, colorReport(red, 9)}}));
}

TEST(DeviceCommands, StopAndStartSwitchTheEmbeddedAnimation) {
    Daemon daemon({.args = {"-n"}, .bars = threeBars, .reportLog = true});
    Session session(daemon);
    // A serial and a position can be mixed in one command.
    EXPECT_EQ(session.run("start A0000001 2").reports,
              (Reports{{"0001:0001:00", plainReport(2)}, {"0001:0003:00", plainReport(2)}}));
    EXPECT_EQ(session.run("stop C0000003").reports, (Reports{{"0001:0003:00", plainReport(3)}}));
}

TEST(DeviceCommands, TwoBarsWithOneSerialAreBothListedAndTheSmallerPathIsAddressed) {
    Daemon daemon({.args = {"-n"},
                   .bars = "serial=5 path=0001:0002:00; serial=5 path=0001:0001:00",
                   .reportLog = true});
    Session session(daemon);
    // Serials are listed padded to 8 digits, one line per bar.
    EXPECT_EQ(session.run("devices", true).reply, "00000005\n00000005\n\n");
    const std::string grey(48, '1');
    // Both the serial word and position 1 reach 0001:0001:00; "11" fills all 24 bytes with 0x11.
    EXPECT_EQ(session.run("color 11 20 00000005 1").reports,
              (Reports{{"0001:0001:00", colorReport(grey, 20)},
                       {"0001:0001:00", colorReport(grey, 20)}}));
}

}  // namespace
}  // namespace lumend::test
