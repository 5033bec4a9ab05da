// Real-mode start-up and shutdown with emulated bars.
#include <gtest/gtest.h>

#include <csignal>
#include <regex>

#include "daemon_process.h"

namespace lumend::test {
namespace {

// The bars are enumerated with 0009 first and the log must show them opened in that order, while
// the device list sorts by path, so AAAA0001 on 0001:0002:00 comes first; the lowercase serial is
// listed in uppercase.
TEST(DaemonStartup, OpensBarsInEnumerationOrderAndListsThemInPathOrder) {
    // Enumerated as 0009 first, 0002 second; the registry orders by path.
    Daemon daemon({.args = {"-n"},
                   .bars = "serial=BBBB0002 path=0001:0009:00; serial=aaaa0001 path=0001:0002:00",
                   .debug = true});
    Session session(daemon);
    EXPECT_EQ(session.run("devices", true).reply, "AAAA0001\nBBBB0002\n\n");
    // The handle printed after "Done" differs per run, so it matches any hex number; [^]* takes
    // whatever follows the listening line, newlines included.
    const std::regex expected(
        "init hid\n"
        "Getting device list...\n"
        "Done 2\n"
        "Opening device 0001:0009:00\n"
        "Done 0x[0-9a-f]+\n"
        "Fetching serial\n"
        "Got BBBB0002\n"
        "Opening device 0001:0002:00\n"
        "Done 0x[0-9a-f]+\n"
        "Fetching serial\n"
        "Got AAAA0001\n"
        "listening on stdin and tcp [0-9]+ . Type help for command list.\n"
        "[^]*");
    EXPECT_TRUE(std::regex_match(daemon.stderrText(), expected)) << daemon.stderrText();

    // Only the text written after SIGTERM is compared, so its offset is taken before signalling;
    // the daemon must exit with 0 and print only the closing line.
    const std::size_t before = daemon.stderrText().size();
    daemon.signal(SIGTERM);
    EXPECT_EQ(daemon.waitExit(), 0);
    EXPECT_EQ(daemon.stderrText().substr(before), "Closing handles...\n");
}

// The failing bar is left out of the group, and without debug the failure line is the only text
// before "listening".
TEST(DaemonStartup, BarThatCannotBeOpenedIsReportedAndSkipped) {
    Daemon daemon({.args = {"-n"},
                   .bars = "serial=11111111 path=0001:0001:00;"
                           "serial=22222222 path=0001:0002:00 fail_open;"
                           "serial=33333333 path=0001:0003:00"});
    Session session(daemon);
    EXPECT_EQ(session.run("devices", true).reply, "11111111\n33333333\n\n");
    EXPECT_EQ(daemon.stderrText().substr(0, daemon.stderrText().find("listening")),
              "Could not open 0001:0002:00\n");

    // A bar given no path shows as 0001:0001:00; with debug on its failed open still logs "Done 0"
    // before the failure line.
    Daemon debug({.args = {"-n"}, .bars = "serial=1 fail_open", .debug = true});
    debug.port();
    EXPECT_EQ(debug.stderrText().substr(0, debug.stderrText().find("listening")),
              "init hid\nGetting device list...\nDone 1\nOpening device 0001:0001:00\nDone 0\n"
              "Could not open 0001:0001:00\n");
}

// With no bars the list is empty, so the reply is only the ending empty line.
TEST(DaemonStartup, NoBarsGiveAnEmptyGroupAndTheDaemonServes) {
    Daemon daemon({.args = {"-n"}, .debug = true});
    Session session(daemon);
    EXPECT_EQ(session.run("devices", true).reply, "\n");
    EXPECT_EQ(daemon.stderrText().substr(0, daemon.stderrText().find("listening")),
              "init hid\nGetting device list...\nDone 0\n");
}

// The bar ignores its first serial requests as configured with miss_serial; start-up must keep
// asking until it answers and then list it.
TEST(DaemonStartup, BarThatMissesSerialRequestsIsOpenedOnceItAnswers) {
    Daemon daemon({.args = {"-n"}, .bars = "serial=0000ABCD miss_serial=2"});
    Session session(daemon);
    EXPECT_EQ(session.run("devices", true).reply, "0000ABCD\n\n");
}

}  // namespace
}  // namespace lumend::test
