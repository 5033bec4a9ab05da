// The daemon's command line, banner and listener, run as a process.
#include <gtest/gtest.h>

#include <csignal>

#include "daemon_process.h"

namespace lumend::test {
namespace {

std::string usage() {
    // The whole standard error must equal this text, including the program path as it was run.
    return std::string("usage: ") + LUMEND_PATH +
           " [-n] [-f fakeDeviceCount] [-p port] [FILES...]\n"
           "\t -n: Do not listen on stdin\n"
           "\t -p PORT: TCP port to listen on\n"
           "\t FILES: files containing commands to run\n";
}

struct UsageCase {
    std::vector<std::string> args;
    int status;
};

class Usage : public ::testing::TestWithParam<UsageCase> {};

// Every case prints only the usage text and ends without serving.
TEST_P(Usage, WritesUsageAndExitsWithoutServing) {
    Daemon daemon({.args = GetParam().args});
    EXPECT_EQ(daemon.waitExit(), GetParam().status);
    EXPECT_EQ(daemon.stderrText(), usage());
}

// A "-h" anywhere wins, even after a "-p" that lacks its value, and exits with 0. A missing option
// value with no "-h" exits with 2.
INSTANTIATE_TEST_SUITE_P(Daemon, Usage,
                         ::testing::Values(UsageCase{{"-h"}, 0}, UsageCase{{"--help"}, 0},
                                           UsageCase{{"-n", "-f", "2", "-h", "-p"}, 0},
                                           UsageCase{{"cmds.txt", "-h"}, 0}, UsageCase{{"-p"}, 2},
                                           UsageCase{{"-f", "1", "--port"}, 2},
                                           UsageCase{{"-n", "-f"}, 2}));

TEST(DaemonCommandLine, HidLayerThatCannotStartEndsWithStatusOneBeforeTheUsage) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"-h"}, {"-f", "2"}}) {
        Daemon daemon({.args = args, .preload = FAILING_HID_PATH});
        EXPECT_EQ(daemon.waitExit(), 1);
        // Even "-h" gets this message, with no newline and no usage text, so the HID layer starts
        // before the options take effect.
        EXPECT_EQ(daemon.stderrText(), "hid_init failure");
    }
}

TEST(DaemonCommandLine, OptionValueIsConsumedEvenWhenItLooksLikeAnOption) {
    // "-f -n": zero fake devices, and standard input is still forwarded.
    Daemon daemon({.args = {"-f", "-n"}, .keepStdinOpen = true});
    daemon.port();
    daemon.writeStdin("devices\n");
    EXPECT_TRUE(daemon.waitForStdout("\n"));
    // Zero devices makes the reply only its terminating blank line.
    EXPECT_EQ(daemon.stdoutText(), "\n");
}

TEST(DaemonCommandLine, FakeCountReadsLikeStrtolBaseZero) {
    // Hex "0x3", octal "03" and decimal "3" each give three fake devices.
    for (const char* count : {"0x3", "03", "3"}) {
        Daemon daemon({.args = {"-n", "-f", count}});
        Connection c(daemon.port());
        EXPECT_EQ(c.ask("devices"), "0\n1\n2\n\n") << count;
    }
}

TEST(DaemonBanner, ShowsThePortTheSystemChoseForPortZeroAndItsWraparound) {
    // 65536 wraps to 0, so both values let the system pick the port. That is why the bound port is
    // never 65536.
    for (const char* port : {"0", "65536"}) {
        Daemon daemon({.args = {"-n", "-f", "1", "-p", port}});
        const int bound = daemon.port();
        EXPECT_GT(bound, 0);
        EXPECT_NE(bound, 65536);
        Connection c(bound);
        EXPECT_EQ(c.ask("devices"), "0\n\n") << port;
    }
}

TEST(DaemonBanner, BindsTheRequestedPort) {
    Daemon first({.args = {"-n", "-f", "1"}});
    const int port = first.port();
    first.signal(SIGTERM);
    ASSERT_EQ(first.waitExit(), 0);
    // Address reuse lets the port be taken again at once.
    Daemon second({.args = {"-n", "-f", "2", "--port", std::to_string(port)}});
    // Reusing the freed port must give exactly that port, not a new one the system picked.
    EXPECT_EQ(second.port(), port);
    Connection c(port);
    EXPECT_EQ(c.ask("devices"), "0\n1\n\n");
}

TEST(DaemonListener, PortInUseIsReportedOnOneLineAndExitsWithStatusOne) {
    Daemon first({.args = {"-n", "-f", "1"}});
    const std::string port = std::to_string(first.port());
    Daemon second({.args = {"-n", "-f", "1", "-p", port}});
    EXPECT_EQ(second.waitExit(), 1);
    EXPECT_EQ(second.stderrText(),
              "cannot listen on tcp port " + port + ": Address already in use\n");
    // The daemon that failed to bind leaves the first one serving as before.
    Connection c(std::stoi(port));
    EXPECT_EQ(c.ask("devices"), "0\n\n");
}

TEST(DaemonShutdown, TerminationSignalsEndWithStatusZero) {
    for (int number : {SIGTERM, SIGQUIT, SIGINT}) {
        Daemon daemon({.args = {"-f", "2"}, .debug = true});
        Connection c(daemon.port());
        EXPECT_EQ(c.ask("devices"), "0\n1\n\n");
        daemon.signal(number);
        EXPECT_EQ(daemon.waitExit(), 0) << number;
        // No wait is needed here, because standard error is complete once the process has exited.
        EXPECT_TRUE(daemon.waitForStderr("Closing handles...\n", 0ms));
    }
}

}  // namespace
}  // namespace lumend::test
