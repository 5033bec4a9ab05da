// Widgets whose animations run on threads of their own while the daemon serves and stops.
#include <gtest/gtest.h>

#include <csignal>

#include "daemon_process.h"

namespace lumend::test {
namespace {

std::string dumpOfOne(const std::string& led) {
    std::string record;
    for (int i = 0; i < 8; ++i) {
        record += led;
    }
    return record + "\n\n";
}

TEST(AnimationThreads, ReusedUidReachesTheNewWidgetWhileTheOldOneKeepsPainting) {
    Daemon daemon({.args = {"-n", "-f", "1"}});
    Session session(daemon);
    session.run("wcreate a Unary 0 0 0 7");
    session.run("wset a 8");
    session.run("wanim a Color 100 1 ff0000");
    const std::string red = dumpOfOne("ff0000");
    session.run("wcreate a Unary 0 0 0 7");
    // The new widget paints white; stopping it leaves the old animation repainting red.
    session.run("wset a 8");
    session.run("wstop a");
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::string dump;
    do {
        dump = session.run("dump", true).reply;
    } while (dump != red && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(dump, red);
}

TEST(AnimationThreads, ShutdownStopsAnimationsBeforeClosingTheBars) {
    Daemon daemon({.args = {"-n"}, .bars = "serial=1", .debug = true});
    Session session(daemon);
    session.run("wcreate a Unary 0 0 0 7");
    session.run("wset a 8");
    session.run("wanim a Color 1000 1 ff0000");
    // Several repaints from the animation thread.
    const std::string paint = "client::setColor 00000001 ff0000";
    ASSERT_TRUE(daemon.waitForStderr(paint));
    const std::size_t first = daemon.stderrText().find(paint);
    ASSERT_TRUE(daemon.waitForStderr(paint, patience, first + 1));
    daemon.signal(SIGTERM);
    EXPECT_EQ(daemon.waitExit(), 0);
    const std::string err = daemon.stderrText();
    const std::size_t closing = err.find("Closing handles...\n");
    ASSERT_NE(closing, std::string::npos);
    EXPECT_EQ(err.find("client::setColor", closing), std::string::npos) << err.substr(closing);
}

}  // namespace
}  // namespace lumend::test
