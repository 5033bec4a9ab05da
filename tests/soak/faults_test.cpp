// Faults of bars and of the process's life: a bar unplugged during an animation, a bar that
// stops answering, and a termination signal under full load.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "daemon_process.h"

namespace lumend::test {
namespace {

using Clock = std::chrono::steady_clock;

// The device library's bound on waiting for one answer.
constexpr auto replyBound = std::chrono::milliseconds(1000);

std::string plainBars(int count, const std::string& extra = "", int extraBar = -1) {
    std::string bars;
    for (int i = 0; i < count; ++i) {
        char serial[16];
        std::snprintf(serial, sizeof serial, "%X", i + 1);  // serials are hexadecimal
        bars += std::string("serial=") + serial + (i == extraBar ? " " + extra : "") + ";";
    }
    return bars;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// Two Digits over ten bars; the first bar of the second one is unplugged after 40 commands
// (its serial read included). Both animate without pausing.
TEST(Faults, UnpluggedBarStopsOnlyItsWidgetWhichSaysSoOnce) {
    Daemon daemon({.args = {"-n"}, .bars = plainBars(10, "unplug_after=40", 5), .reportLog = true});
    Connection connection(daemon.port());
    ASSERT_TRUE(connection.send(
        "wcreate a Digit 0 0 0 0 0\nwcreate b Digit 5 0 0 0 0\n"
        "wanim a Wave 1 model=revRGB\nwfreq a 0\nwanim b Wave 1 model=revRGB\nwfreq b 0\n"));
    ASSERT_TRUE(daemon.waitForStderr("Animation Wave stopped: "));

    // The other widget goes on painting its bars.
    const std::size_t before = daemon.reports("0001:0001:00").size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_GT(daemon.reports("0001:0001:00").size(), before);

    // Every command is still served, those that reach the unplugged bar included.
    const std::string devices =
        "00000001\n00000002\n00000003\n00000004\n00000005\n"
        "00000006\n00000007\n00000008\n00000009\n0000000A\n\n";
    EXPECT_EQ(connection.ask("devices"), devices);
    ASSERT_TRUE(connection.send("wset b 3\ncolor ff0000 255 00000006\nwset a 1\n"));
    EXPECT_EQ(connection.ask("devices"), devices);
    EXPECT_EQ(connection.ask("dump").size(), 10u * 49 + 1);
    EXPECT_EQ(count(daemon.stderrText(), "Animation Wave stopped: "), 1u);
    daemon.signal(SIGTERM);
    EXPECT_EQ(daemon.waitExit(), 0);
}

// A bar that answers its serial, then nothing: each exchange gives up after the bound, and
// commands after it are served.
TEST(Faults, SilentBarHoldsNoCommandBeyondTheReplyBound) {
    Daemon daemon({.args = {"-n"}, .bars = plainBars(3, "silent_after=1", 1)});
    Connection connection(daemon.port());
    const std::string devices = "00000001\n00000002\n00000003\n\n";
    ASSERT_EQ(connection.ask("devices"), devices);
    for (const char* line : {"color ff0000 255 00000002", "stop 00000002", "start 00000002",
                             "color 00ff00 255 00000001"}) {
        const auto start = Clock::now();
        EXPECT_EQ(connection.ask(std::string(line) + "\ndevices"), devices) << line;
        const auto waited = Clock::now() - start;
        EXPECT_LT(waited, replyBound + std::chrono::milliseconds(500)) << line;
    }
    // A widget painting the silent bar: each command waits for at most one exchange of its own.
    ASSERT_TRUE(connection.send("wcreate u Unary 0 2 0 7\n"));
    ASSERT_EQ(connection.ask("devices"), devices);
    const auto start = Clock::now();
    EXPECT_EQ(connection.ask("wset u 5\ndevices"), devices);
    EXPECT_LT(Clock::now() - start, replyBound + std::chrono::milliseconds(500));
}

// Clients keep every line in flight and widgets animate without pausing when SIGTERM comes.
TEST(Faults, TerminationUnderFullLoadExitsCleanlyWithinASecond) {
    Daemon daemon({.args = {"-n"}, .bars = plainBars(10), .debug = false});
    const int port = daemon.port();
    {
        Connection setup(port);
        ASSERT_TRUE(
            setup.send("wcreate a Digit 0 0 0 0 0\nwcreate b Digit 5 0 0 0 0\n"
                       "wanim a Wave 1 model=revRGB\nwfreq a 0\n"
                       "wanim b Propagate 1 pattern=right\nwfreq b 0\n"));
        ASSERT_EQ(setup.ask("devices").size(), 10u * 9 + 1);
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c) {
        clients.emplace_back([&, c] {
            Connection connection(port);
            const std::string lines = "wset a " + std::to_string(c) + "\ndump\ncolor 0f0 9 3\n";
            std::string batch;
            for (int i = 0; i < 50; ++i) {
                batch += lines;
            }
            while (!stop && connection.send(batch)) {
                connection.received(std::chrono::milliseconds(1));
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto start = Clock::now();
    daemon.signal(SIGTERM);
    const std::optional<int> status = daemon.waitExit(std::chrono::milliseconds(1000));
    const auto took = Clock::now() - start;
    stop = true;
    for (std::thread& t : clients) {
        t.join();
    }
    ASSERT_TRUE(status.has_value()) << "still running one second after SIGTERM";
    EXPECT_EQ(*status, 0) << daemon.stderrText().substr(0, 2000);
    EXPECT_LT(took, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace lumend::test
