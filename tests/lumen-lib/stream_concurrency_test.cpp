// Streams on a row of bars keep in step through running_threads: at the start, at the top
// of every pass and at the sync points, a fast bar waits for a slow one.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "lumen-emulator/emulator.h"
#include "lumen-lib/protocol.h"
#include "lumen-lib/stream.h"
#include "sequence_files.h"
#include "stream_support.h"

namespace emu = lumen::emulator;

namespace {

using Clock = std::chrono::steady_clock;

// When bar `bar` began fading into slot `slot` (the colour request), and when that fade's
// last step arrived.
struct SlotTimes {
    Clock::time_point begin;
    Clock::time_point end;
};

SlotTimes slotTimes(std::size_t bar, std::size_t slot) {
    const auto reports = emu::received(bar);
    const auto times = emu::receivedTimes(bar);
    const auto fades = fadesOf(reports);
    EXPECT_GT(fades.size(), slot);
    if (fades.size() <= slot)
        return {};
    const std::size_t first = fades[slot].firstReport;
    return {times[first], times[first + fades[slot].steps.size()]};
}

// Plays `file` on both bars, each stream on its own thread. A stream only waits for those
// that have begun, so the test holds one unit of the counter until both threads run.
void playTogether(hid_device* const (&bars)[2], TempFile& file, unsigned int passes) {
    running_threads += 1;
    std::vector<std::thread> streams;
    for (unsigned char id = 0; id < 2; ++id) {
        streams.emplace_back([&, id] { streamPasses(bars[id], file.path(), 100, id, 2, passes); });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    running_threads -= 1;
    for (auto& stream : streams)
        stream.join();
    EXPECT_EQ(running_threads.load(), 0);
}

// Loop start 0 and 20 slots: slot 0 is a sync point, slots 5, 10 and 15 are not.
TEST(StreamConcurrency, FastBarWaitsForSlowBarOnlyAtSyncPoints) {
    emu::setBars("serial=1; serial=2 report_us=2000");
    hid_device* bars[2] = {emu::open(0), emu::open(1)};
    ASSERT_NE(bars[0], nullptr);
    ASSERT_NE(bars[1], nullptr);
    std::vector<std::string> lines = {kHeader, kSimple, simpleCountLine(20)};
    for (int s = 0; s < 20; ++s)
        lines.push_back(slotLine(s, '0', s == 19 ? '1' : '0', {block("F")}));
    lines.push_back("\r\n");
    TempFile file("in-step", lines);

    playTogether(bars, file, 1);

    // Slot 0 (ten steps) takes the slow bar far longer; the fast bar waits for it.
    EXPECT_GE(slotTimes(0, 1).begin, slotTimes(1, 0).end);
    // Slot 5 is no sync point: the fast bar runs on ahead.
    EXPECT_LT(slotTimes(0, 6).begin, slotTimes(1, 5).end);
    for (int bar = 0; bar < 2; ++bar) {
        EXPECT_EQ(fadesOf(emu::received(bar)).size(), 20u);
        EXPECT_EQ(emu::malformed(bar), 0u);
        hid_close(bars[bar]);
    }
}

// Two passes: the second pass of the fast bar begins only once the slow bar ended its first.
TEST(StreamConcurrency, PassesStartTogether) {
    emu::setBars("serial=1; serial=2 report_us=2000");
    hid_device* bars[2] = {emu::open(0), emu::open(1)};
    ASSERT_NE(bars[0], nullptr);
    ASSERT_NE(bars[1], nullptr);
    TempFile file("passes",
                  {kHeader, kSimple, simpleCountLine(2), slotLine(0, '0', '0', {block("1")}),
                   slotLine(1, '0', '1', {block("2")}), "\r\n"});
    playTogether(bars, file, 2);
    EXPECT_GE(slotTimes(0, 2).begin, slotTimes(1, 1).end);
    for (int bar = 0; bar < 2; ++bar)
        hid_close(bars[bar]);
}

}  // namespace
