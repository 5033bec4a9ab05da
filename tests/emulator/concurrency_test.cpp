// Several threads painting bars at once, as widget animation threads do, with no lock of
// their own: every command must reach its bar whole.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "lumen-emulator/emulator.h"
#include "lumen-lib/protocol.h"

namespace emu = lumen::emulator;

TEST(EmulatorConcurrency, ParallelPaintersLoseNoCommand) {
    emu::setBars("serial=1; serial=2");
    hid_device* bars[2] = {emu::open(0), emu::open(1)};
    ASSERT_NE(bars[0], nullptr);
    ASSERT_NE(bars[1], nullptr);
    constexpr int kThreads = 4;
    constexpr int kFrames = 200;
    std::vector<std::thread> painters;
    for (int t = 0; t < kThreads; ++t) {
        painters.emplace_back([&bars, t] {
            unsigned char color[24] = {};
            for (int frame = 0; frame < kFrames; ++frame) {
                color[0] = static_cast<unsigned char>(frame);
                setColor(bars[t % 2], color, static_cast<unsigned char>(t));
            }
        });
    }
    for (auto& painter : painters)
        painter.join();
    for (int bar = 0; bar < 2; ++bar) {
        EXPECT_EQ(emu::received(bar).size(), std::size_t{kThreads / 2 * kFrames});
        EXPECT_EQ(emu::malformed(bar), 0u);
        EXPECT_EQ(emu::state(bar).color[0], kFrames - 1);
        hid_close(bars[bar]);
    }
}

// The bar's pipe carries one report at a time: two writers wait for each other.
TEST(EmulatorConcurrency, ReportLatencyIsPaidOneReportAtATime) {
    emu::setBars("serial=1 report_us=20000");
    hid_device* handle = emu::open(0);
    ASSERT_NE(handle, nullptr);
    unsigned char report[33] = {0, 12};
    const auto begin = std::chrono::steady_clock::now();
    std::thread other([&] { hid_write(handle, report, sizeof report); });
    hid_write(handle, report, sizeof report);
    other.join();
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(40));
    EXPECT_EQ(emu::received(0).size(), 2u);
    hid_close(handle);
}
