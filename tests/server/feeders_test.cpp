// Commands from standard input and from command files.
#include <gtest/gtest.h>

#include "daemon_process.h"

namespace lumend::test {
namespace {

// Asks "devices" until the reply is `expected` or time runs out; returns the last reply.
std::string awaitDevices(Connection& c, const std::string& expected) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::string reply;
    do {
        reply = c.ask("devices");
    } while (reply != expected && std::chrono::steady_clock::now() < deadline &&
             (std::this_thread::sleep_for(5ms), true));
    return reply;
}

TEST(Feeders, StandardInputRepliesArePrintedOnStandardOutput) {
    Daemon daemon({.args = {"-f", "2"}, .keepStdinOpen = true});
    daemon.port();
    daemon.writeStdin("devices\nstop 0\ndump\n");
    const std::string zeros(48, '0');
    const std::string expected = "0\n1\n\n" + zeros + "\n" + zeros + "\n\n";
    EXPECT_TRUE(daemon.waitForStdout(expected));
    EXPECT_EQ(daemon.stdoutText(), expected);
    EXPECT_TRUE(daemon.waitForStderr("Device not found: 0"));
}

TEST(Feeders, CommandFilesAreSentBackToBackAndMissingOnesSkipped) {
    TempFile first("reorder a b\nreorder x");  // no line end: joins the next file's first line
    TempFile second(" y\nwcreate u Unary 0 1 0 7\nwset u 9\n");
    Daemon daemon(
        {.args = {"-n", "-f", "2", first.path(), "/nonexistent/commands", second.path()}});
    Connection c(daemon.port());
    EXPECT_EQ(awaitDevices(c, "x\ny\n\n"), "x\ny\n\n");
    const std::string dump =
        std::string(48, 'f') + "\n" + std::string(6, 'f') + std::string(42, '0') + "\n\n";
    for (auto deadline = std::chrono::steady_clock::now() + patience;
         c.ask("dump") != dump && std::chrono::steady_clock::now() < deadline;) {
    }
    EXPECT_EQ(c.ask("dump"), dump);
    EXPECT_EQ(daemon.stderrText().find("invalid command"), std::string::npos);
}

TEST(Feeders, FileFeederDropsRepliesSoTheDaemonNeverWaitsForIt) {
    // Megabytes of help replies: more than any socket buffer holds.
    std::string commands;
    for (int i = 0; i < 20000; ++i) {
        commands += "help\n";
    }
    commands += "reorder done\n";
    TempFile file(commands);
    Daemon daemon({.args = {"-n", "-f", "1", file.path()}});
    Connection c(daemon.port());
    EXPECT_EQ(awaitDevices(c, "done\n\n"), "done\n\n");
}

}  // namespace
}  // namespace lumend::test
