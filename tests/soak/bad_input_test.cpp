// Bad input over TCP: random bytes, NUL bytes, endless lines and a flood of connections that
// are dropped at once. The daemon goes on serving and its memory returns to its baseline.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "daemon_process.h"
#include "process_stats.h"

namespace lumend::test {
namespace {

const std::string devices = "0\n1\n2\n3\n4\n\n";

class BadInput : public ::testing::Test {
  protected:
    void SetUp() override {
        port = daemon.port();
        ASSERT_GT(port, 0);
        pid = daemonPid();
        ASSERT_GT(pid, 0);
        // Baseline after one ordinary connection has come and gone.
        Connection warmUp(port);
        ASSERT_EQ(warmUp.ask("devices"), devices);
        ASSERT_TRUE(warmUp.send("wcreate d Digit 0 0 0 0 0\nwanim d Wave 50 model=revR\n"));
        ASSERT_EQ(warmUp.ask("devices"), devices);
        baseline = residentKiB(pid);
    }

    void TearDown() override {
        Connection check(port);
        EXPECT_EQ(check.ask("devices"), devices) << "the daemon no longer serves";
        const std::size_t now = residentKiB(pid);
        const std::size_t allowedKiB = sanitizedBuild() ? 64 * 1024 : 1024;
        EXPECT_LE(now, baseline + allowedKiB) << "resident KiB " << baseline << " -> " << now;
        daemon.signal(SIGTERM);
        EXPECT_EQ(daemon.waitExit(), 0);
    }

    Daemon daemon{{.args = {"-n", "-f", "5"}}};
    int port = -1;
    pid_t pid = -1;
    std::size_t baseline = 0;
};

TEST_F(BadInput, RandomBytesAndNulBytes) {
    std::mt19937 random(20261216);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int connection = 0; connection < 20; ++connection) {
        Connection c(port);
        std::string noise(64 * 1024, '\0');
        for (char& ch : noise) {
            // Mostly noise, with line ends often enough that much of it is run as commands.
            const int b = byte(random);
            ch = b < 8 ? '\n' : connection % 2 == 0 ? static_cast<char>(b) : '\0';
            // Without the letters of the commands that reply ("help" is any word starting
            // with h) or reorder, every reply on the connection is the one asked for below.
            if (std::string_view("hdawr").find(ch) != std::string_view::npos) {
                ch = '?';
            }
        }
        ASSERT_TRUE(c.send(noise + "\n"));
        // The connection still answers after the noise, whatever the noise did.
        EXPECT_EQ(c.ask("devices"), devices) << "connection " << connection;
    }
    Connection c(port);
    static const char nuls[] = "dev\0ices\nwset d \0 5\ncolor \0\0\0 1 0\n";
    ASSERT_TRUE(c.send(std::string_view(nuls, sizeof nuls - 1)));
    EXPECT_EQ(c.ask("devices"), devices);
}

TEST_F(BadInput, EndlessLinesCloseOnlyTheirConnection) {
    Connection bystander(port);
    for (int i = 0; i < 5; ++i) {
        Connection endless(port);
        const std::string chunk(256 * 1024, 'x');
        // The daemon closes the connection once a line passes its limit; sending may fail then.
        for (int k = 0; k < 8 && endless.send(chunk); ++k) {
        }
        EXPECT_TRUE(endless.closedByDaemon()) << "attempt " << i;
        EXPECT_EQ(bystander.ask("devices"), devices);
    }
}

TEST_F(BadInput, TenThousandConnectionsOpenedAndDropped) {
    // In waves of 500 open at once, some with a half-sent line.
    for (int wave = 0; wave < 20; ++wave) {
        std::vector<std::unique_ptr<Connection>> open;
        for (int i = 0; i < 500; ++i) {
            open.push_back(std::make_unique<Connection>(port));
            if (i % 3 == 0) {
                open.back()->send("dum");
            }
        }
        open.clear();
    }
    Connection c(port);
    EXPECT_EQ(c.ask("devices"), devices);
}

// A daemon started with few descriptors runs out of them while many clients connect at once;
// once they leave it accepts again.
TEST(Descriptors, ExhaustedForAWhileTheDaemonAcceptsAgainAfterwards) {
    if (sanitizedBuild()) {
        // The sanitizer runtimes open a pipe to probe memory before they report; with no
        // descriptor left they report false errors (an "invalid vptr" in Boost's error codes).
        GTEST_SKIP() << "needs free descriptors for the sanitizer runtime itself";
    }
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit few = saved;
    few.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
    Daemon daemon({.args = {"-n", "-f", "5"}});  // the daemon inherits the limit
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    const int port = daemon.port();
    {
        std::vector<std::unique_ptr<Connection>> crowd;
        for (int i = 0; i < 200; ++i) {
            crowd.push_back(std::make_unique<Connection>(port));
        }
        ASSERT_TRUE(daemon.waitForStderr("accept error "));
    }
    Connection late(port);
    EXPECT_EQ(late.ask("devices"), devices);
    daemon.signal(SIGTERM);
    EXPECT_EQ(daemon.waitExit(), 0);
}

}  // namespace
}  // namespace lumend::test
