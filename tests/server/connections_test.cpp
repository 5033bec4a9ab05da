// Line framing on TCP connections, and connections that misbehave.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "daemon_process.h"

namespace lumend::test {
namespace {

std::size_t count(const std::string& text, std::string_view part) {
    std::size_t n = 0;
    // The search restarts one past each match, so overlapping matches count; e.g. "aaa" contains
    // "aa" twice.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

TEST(Framing, CommandsInOnePacketRunInOrder) {
    Daemon daemon({.args = {"-n", "-f", "2"}});
    Connection c(daemon.port());
    // "\r\n" also ends a line. The empty line and "reorder" give no reply, so only three replies
    // arrive, and the last one shows the new order.
    c.send("devices\ndump\r\n\nreorder b a\r\ndevices\n");
    EXPECT_EQ(c.reply(), "0\n1\n\n");
    EXPECT_EQ(c.reply(), std::string(48, '0') + "\n" + std::string(48, '0') + "\n\n");
    EXPECT_EQ(c.reply(), "b\na\n\n");
    // Silence for 20 ms shows that no extra reply, such as one for the empty line, follows.
    EXPECT_EQ(c.received(20ms), "");
}

TEST(Framing, CommandSplitOverPacketsRunsOnceItsLineEnds) {
    Daemon daemon({.args = {"-n", "-f", "1"}});
    Connection c(daemon.port());
    // No part runs on its own, because a command waits for its line end.
    for (const char* piece : {"de", "vi", "ces"}) {
        c.send(piece);
        EXPECT_EQ(c.received(20ms), "") << piece;
    }
    c.send("\n");
    EXPECT_EQ(c.reply(), "0\n\n");
}

TEST(Framing, RepliesGoOnlyToTheClientThatAsked) {
    Daemon daemon({.args = {"-n", "-f", "1"}});
    Connection first(daemon.port());
    Connection second(daemon.port());
    EXPECT_EQ(second.ask("devices"), "0\n\n");
    EXPECT_EQ(first.ask("dump"), std::string(48, '0') + "\n\n");
    // The second connection gets nothing from the first one's dump.
    EXPECT_EQ(second.received(20ms), "");
    EXPECT_EQ(first.ask("devices"), "0\n\n");
}

TEST(Framing, UnfinishedLastLineIsDroppedWhenTheClientCloses) {
    Daemon daemon({.args = {"-n", "-f", "1"}});
    Connection c(daemon.port());
    // The line has no newline, so it is never run, and the daemon logs End of file when the client
    // closes.
    c.send("reorder x y");
    c.close();
    EXPECT_TRUE(daemon.waitForStderr("connection lost: End of file\n"));
    Connection other(daemon.port());
    EXPECT_EQ(other.ask("devices"), "0\n\n");
}

TEST(Framing, LineOfSixtyFourKibibytesIsServed) {
    Daemon daemon({.args = {"-n", "-f", "1"}});
    Connection c(daemon.port());
    // The line holds 65536 bytes before its newline ("h" plus 65535 x's), the largest length that
    // is still served.
    const std::string line = "h" + std::string(64 * 1024 - 1, 'x') + "\n";
    c.send("devices\n" + line + "devices\n");
    EXPECT_EQ(c.reply(), "0\n\n");
    EXPECT_EQ(c.reply().substr(0, 9), "devices: ");
    EXPECT_EQ(c.reply(), "0\n\n");
}

TEST(MisbehavingClients, LongerLineClosesOnlyThatConnection) {
    Daemon daemon({.args = {"-n", "-f", "1"}});
    Connection other(daemon.port());
    Connection flooder(daemon.port());
    // 65537 bytes with no newline pass the limit before any line can end.
    flooder.send(std::string(64 * 1024 + 1, 'x'));
    EXPECT_TRUE(daemon.waitForStderr("connection closed: line longer than 65536 bytes\n"));
    EXPECT_TRUE(flooder.closedByDaemon());
    EXPECT_EQ(other.ask("devices"), "0\n\n");
    // "connection" appears exactly once, so the well-behaved connection logged nothing.
    EXPECT_EQ(count(daemon.stderrText(), "connection"), 1u) << daemon.stderrText();
}

TEST(MisbehavingClients, ClientGoneBeforeItsRepliesCostsOnlyItsConnection) {
    Daemon daemon({.args = {"-n", "-f", "1"}});
    Connection other(daemon.port());
    {
        Connection gone(daemon.port());
        std::string lines;
        for (int i = 0; i < 2000; ++i) {
            // 2000 replies are queued to a client that closes without reading, so the daemon's
            // writes fail with a broken pipe or a reset.
            lines += "help\n";
        }
        gone.send(lines);
    }
    ASSERT_TRUE(daemon.waitForStderr("connection lost: "));
    EXPECT_EQ(other.ask("devices"), "0\n\n");
    const std::string err = daemon.stderrText();
    EXPECT_EQ(count(err, "connection lost: "), 1u) << err;
    EXPECT_TRUE(err.find("connection lost: Broken pipe\n") != std::string::npos ||
                err.find("connection lost: Connection reset by peer\n") != std::string::npos)
        << err;
    // A zero-length wait that finds no exit means the daemon is still running.
    EXPECT_FALSE(daemon.waitExit(0ms));
}

// A client that sends more commands than its socket buffers hold replies for, and reads none:
// the daemon goes on serving the others, and its lines are still run once it reads.
TEST(MisbehavingClients, ClientThatReadsNoRepliesHoldsUpOnlyItself) {
    Daemon daemon({.args = {"-n", "-f", "40"}});
    Connection hog(daemon.port());
    std::string lines;
    for (int i = 0; i < 10000; ++i) {
        lines += "dump\n";  // 40 lines of 49 bytes each: some 20 MB of replies
    }
    // The send runs on its own thread because it blocks once the hog's buffers stop draining.
    std::thread sender([&] { hog.send(lines + "devices\n"); });
    // The pause lets the daemon fill the hog's buffers before the other client asks.
    std::this_thread::sleep_for(200ms);
    std::string devices;
    for (int i = 0; i < 40; ++i) {
        devices += std::to_string(i) + "\n";
    }
    devices += "\n";
    Connection other(daemon.port());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(other.ask("devices"), devices) << "attempt " << i;
    }
    // Once the hog reads, every reply reaches it.
    std::size_t dumps = 0;
    // Each dump reply is 40×49+1 = 1961 bytes. The closing devices reply is 40 names of 2 or 3
    // bytes plus a blank line, 111 bytes, so the 200-byte cut stops there.
    for (std::string reply = hog.reply(); !reply.empty() && reply.size() > 200;
         reply = hog.reply()) {
        ++dumps;
    }
    sender.join();
    // All 10000 dumps arrive, so none was lost while the hog was not reading.
    EXPECT_EQ(dumps, 10000u);
}

TEST(MisbehavingClients, ClosedStandardOutputDoesNotEndTheDaemon) {
    Daemon daemon({.args = {"-f", "1"}, .keepStdinOpen = true, .closeStdout = true});
    Connection c(daemon.port());
    // The reply printer writes into a pipe that nobody reads any more.
    daemon.writeStdin("devices\ndevices\n");
    // Give the printer time to fail while the daemon keeps answering.
    for (int i = 0; i < 20; ++i) {
        // ASSERT stops at the first failed answer instead of repeating it twenty times.
        ASSERT_EQ(c.ask("devices"), "0\n\n");
        std::this_thread::sleep_for(5ms);
    }
    daemon.signal(SIGTERM);
    // Failing writes to the closed standard output still leave a normal exit with status 0.
    EXPECT_EQ(daemon.waitExit(), 0);
}

}  // namespace
}  // namespace lumend::test
