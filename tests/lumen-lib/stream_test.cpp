// Live streaming against emulated bars: fade steps, hold and fade tables, slot order,
// the shifted fade characters, and the files a stream refuses.
#include "lumen-lib/stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bar_fixture.h"
#include "lumen-lib/protocol.h"
#include "sequence_files.h"
#include "stream_support.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

// One row of the timing table: the fade text, the step count and per-step pause that fadeTiming
// should return for it, and the hold that holdMs should return for the same text.
struct TimingCase {
    const char* text;
    unsigned int steps;
    unsigned int pauseMs;
    unsigned int holdMs;
};

// Found by gtest through argument lookup, so failure messages name each case by its text; the
// quotes keep the empty text and the leading space of " 1" visible.
void PrintTo(const TimingCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class Timing : public ::testing::TestWithParam<TimingCase> {};

// Both tables are read from the same text, so each row fixes the fade and the hold together; row
// "5", for example, gives 255 steps with a 3 ms pause between them and a 2500 ms hold.
TEST_P(Timing, TablesGiveStepsPausesAndHolds) {
    const FadeTiming fade = fadeTiming(GetParam().text);
    EXPECT_EQ(fade.steps, GetParam().steps);
    EXPECT_EQ(fade.pauseMs, GetParam().pauseMs);
    EXPECT_EQ(holdMs(GetParam().text), GetParam().holdMs);
}

// Upper- and lower-case letters give the same row (a/A, f/F), and only a single listed character
// matches: "10", " 1", "" and "g" all fall to the default.
INSTANTIATE_TEST_SUITE_P(
    Stream, Timing,
    ::testing::Values(TimingCase{"0", 1, 0, 0}, TimingCase{"1", 10, 0, 100},
                      TimingCase{"2", 30, 0, 250}, TimingCase{"3", 61, 0, 500},
                      TimingCase{"4", 122, 0, 1000}, TimingCase{"5", 255, 3, 2500},
                      TimingCase{"6", 255, 11, 5000}, TimingCase{"7", 255, 28, 19000},
                      TimingCase{"8", 255, 50, 15000}, TimingCase{"9", 255, 110, 50000},
                      TimingCase{"a", 255, 225, 60000}, TimingCase{"A", 255, 225, 60000},
                      TimingCase{"b", 255, 580, 150000}, TimingCase{"c", 255, 1200, 500000},
                      TimingCase{"D", 255, 2400, 600000}, TimingCase{"e", 255, 3600, 90000},
                      TimingCase{"F", 255, 7200, 1800000}, TimingCase{"f", 255, 7200, 1800000},
                      // Anything else: 255 steps without pause, and no hold.
                      TimingCase{"10", 255, 0, 0}, TimingCase{"x", 255, 0, 0},
                      TimingCase{"", 255, 0, 0}, TimingCase{"g", 255, 0, 0},
                      TimingCase{" 1", 255, 0, 0}));

// Text "1" has a 100 ms hold, so hold must sleep at least that long; "x" has no hold and must
// return almost at once. hold takes a writable char pointer, hence the arrays.
TEST(Stream, HoldSleepsItsTime) {
    char quick[] = "1";
    char none[] = "x";
    EXPECT_GE(elapsedMs([&] { hold(quick); }), 100);
    EXPECT_LT(elapsedMs([&] { hold(none); }), 20);
}

// Each fade starts from a known colour on bar 0 and goes out at brightness 42, which every step
// must carry.
class Fade : public BarTest {
  protected:
    // Shows `from` on every channel, fades to `to` with `fadeTime`; returns the steps.
    SeenFade run(std::uint8_t from, const char* to, const char* fadeTime) {
        emu::BarState state = emu::state(0);
        state.color.fill(from);
        emu::setState(0, state);
        // Clearing the log after setState means fadesOf sees only this fade's colour request and
        // steps.
        emu::clearReceived(0);
        // fade takes writable char pointers, so both literals are copied into strings whose data()
        // can be passed.
        std::string target = to;
        std::string time = fadeTime;
        fade(handle, target.data(), time.data(), 42);
        const auto fades = fadesOf(emu::received(0));
        EXPECT_EQ(fades.size(), 1u);
        // An empty SeenFade is returned when no fade arrived, so the caller's size check fails
        // instead of indexing past the end.
        return fades.empty() ? SeenFade{} : fades[0];
    }
    void SetUp() override { openBar("serial=1"); }
};

// Ten steps, each the start plus k tenths of the distance, cut down to a whole number: up from 0,
// step 1 is 25.5, sent as 25; down from 255, step 1 is 229.5, sent as 229. Channels 0, 13 and 23
// sample the first, a middle and the last of the 24 channels.
TEST_F(Fade, Character1TakesTenTruncatedSteps) {
    const std::vector<int> up = {25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
    const std::vector<int> down = {229, 204, 178, 153, 127, 102, 76, 51, 25, 0};
    for (const auto& [from, to, expected] :
         {std::tuple{0, "FFF", up}, std::tuple{255, "000", down}}) {
        const SeenFade seen = run(static_cast<std::uint8_t>(from), to, "1");
        ASSERT_EQ(seen.steps.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            for (int channel : {0, 13, 23})
                EXPECT_EQ(seen.steps[i][channel], expected[i]) << i;
            EXPECT_EQ(seen.brightness[i], 42);
        }
    }
}

// Each digit of "F80" becomes a doubled byte (F to 0xFF, 8 to 0x88, 0 to 0x00), sent as one step
// with no pause, so the whole call stays well under 100 ms.
TEST_F(Fade, Character0SendsTheTargetAtOnce) {
    SeenFade seen;
    const long ms = elapsedMs([&] { seen = run(0x10, "F80", "0"); });
    ASSERT_EQ(seen.steps.size(), 1u);
    EXPECT_EQ(seen.steps[0][0], 0xFF);
    EXPECT_EQ(seen.steps[0][1], 0x88);
    EXPECT_EQ(seen.steps[0][2], 0x00);
    EXPECT_LT(ms, 100);
}

// Each channel moves from its own start: the fade begins from what the bar shows.
TEST_F(Fade, StartsFromTheShownColour) {
    // The state is read first and only the colours are changed, so the bar's other fields stay as
    // they were.
    emu::BarState state = emu::state(0);
    for (int i = 0; i < 24; ++i)
        state.color[i] = static_cast<std::uint8_t>(i * 10);
    emu::setState(0, state);
    char target[] = "000";
    char time[] = "1";
    fade(handle, target, time, 100);
    const auto fades = fadesOf(emu::received(0));
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0].steps[0][23], 207);  // 230 - 23 after one of ten steps
    EXPECT_EQ(fades[0].steps[0][0], 0);
}

// An unlisted text gives 255 steps with no pause; from 0 to 255, step k (counting from 1) is
// exactly k, so steps[0] is 1, steps[253] is 254 and the last is 255.
TEST_F(Fade, UnlistedTextTakes255UnpausedSteps) {
    SeenFade seen;
    const long ms = elapsedMs([&] { seen = run(0, "FFFFFF", "10"); });
    ASSERT_EQ(seen.steps.size(), 255u);
    EXPECT_EQ(seen.steps[0][0], 1);
    EXPECT_EQ(seen.steps[253][0], 254);
    EXPECT_EQ(seen.steps[254][0], 255);
    EXPECT_LT(ms, 2000);
}

class Streaming : public BarTest {
  protected:
    void SetUp() override { openBar("serial=1"); }
    // Every stream adds to running_threads and must take its share off again before returning; a
    // value left over would stall later streams that wait on the counter.
    void TearDown() override {
        EXPECT_EQ(running_threads.load(), 0) << "a stream left its weight behind";
        BarTest::TearDown();
    }
};

// The fade written on a slot's line leads into the next slot; the last one into slot 0.
TEST_F(Streaming, FadeCharactersLeadIntoTheNextSlot) {
    // With three slots, the fade into slot 0 comes from slot 2's '3' (61 steps), into slot 1 from
    // slot 0's '1' (10 steps), and into slot 2 from slot 1's '2' (30 steps). Two passes repeat
    // that row, all at brightness 77.
    TempFile file(
        "simple3",
        {kHeader, kSimple, simpleCountLine(3), slotLine(0, '0', '1', {block("1")}),
         slotLine(1, '1', '2', {block("2")}), slotLine(2, '0', '3', {block("3")}), "\r\n"});
    streamPasses(handle, file.path(), 77, 0, 1, 2);
    const auto fades = fadesOf(emu::received(0));
    EXPECT_EQ(stepCounts(fades), (std::vector<std::size_t>{61, 10, 30, 61, 10, 30}));
    EXPECT_EQ(targets(fades), (std::vector<int>{0x11, 0x22, 0x33, 0x11, 0x22, 0x33}));
    EXPECT_EQ(fades[0].brightness.back(), 77);
    // Slot 1 is held for 100 ms before the fade into slot 2 begins.
    const auto times = emu::receivedTimes(0);
    // The gap runs from the last step of the fade into slot 1 to the colour request that starts
    // the fade into slot 2, which is where slot 1's hold of '1' (100 ms) sits.
    EXPECT_GE(times[fades[2].firstReport] - times[fades[2].firstReport - 1],
              std::chrono::milliseconds(100));
}

// Loop start 03: slots 0 and 1 play once, then slots 2 to 7 loop; the move from slot 7
// back to slot 2 uses the fade written on slot 1's line.
TEST_F(Streaming, IntroPlaysOnceThenTheLoopRepeats) {
    // Slot s gets fade character fadeChars[s]: 1 2 0 3 1 0 2 4. The first fade into slot 0 uses
    // slot 7's '4' (122 steps). After slot 7, the second pass skips slots 0 and 1 and fades into
    // slot 2 with slot 1's '2' (30 steps), giving fourteen fades in all.
    const char fadeChars[] =
        "120310"
        "24";
    std::vector<std::string> lines = {kHeader, kMultiple, multipleCountLine(1, 3, 8)};
    for (int s = 0; s < 8; ++s) {
        // Slot s shows the digit s, so the targets read 0x00 to 0x77 and show which slot each fade
        // went to.
        lines.push_back(slotLine(s, '0', fadeChars[s], {block(std::string(1, "01234567"[s]))}));
    }
    lines.push_back("\r\n");
    TempFile file("intro", lines);
    streamPasses(handle, file.path(), 100, 0, 1, 2);
    const auto fades = fadesOf(emu::received(0));
    EXPECT_EQ(stepCounts(fades),
              (std::vector<std::size_t>{122, 10, 30, 1, 61, 10, 1, 30, 30, 1, 61, 10, 1, 30}));
    EXPECT_EQ(targets(fades), (std::vector<int>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                                0x22, 0x33, 0x44, 0x55, 0x66, 0x77}));
}

TEST_F(Streaming, SlotDigitsAreExpandedPerChannel) {
    TempFile file("expand", {kHeader, kSimple, simpleCountLine(1),
                             slotLine(0, '0', '0', {block("800")}), "\r\n"});
    streamPasses(handle, file.path(), 100, 0, 1, 1);
    const auto fades = fadesOf(emu::received(0));
    ASSERT_EQ(fades.size(), 1u);
    // Only the digit '8' lands on a channel, doubled to 0x88 on channel 0; every other channel of
    // the last step must be 0.
    std::array<std::uint8_t, 24> expected{};
    expected[0] = 0x88;
    EXPECT_EQ(fades[0].steps.back(), expected);
}

// A slot line of 32 device blocks (877 characters with its line end) is read whole.
TEST_F(Streaming, ReadsTheLastOf32DeviceBlocks) {
    // Every block except the last is "1", so reading any other block would put 0x11 on channel 0
    // instead of 0xAA.
    std::vector<std::string> blocks(32, block("1"));
    blocks[31] = block("ABC");
    TempFile file("wide", {kHeader, kMultiple, multipleCountLine(32, 1, 1),
                           slotLine(0, '0', '0', blocks), "\r\n"});
    streamPasses(handle, file.path(), 100, 31, 32, 1);
    const auto fades = fadesOf(emu::received(0));
    ASSERT_EQ(fades.size(), 1u);
    EXPECT_EQ(fades[0].steps.back()[0], 0xAA);
    EXPECT_EQ(fades[0].steps.back()[1], 0xBB);
    EXPECT_EQ(fades[0].steps.back()[2], 0xCC);
}

TEST_F(Streaming, NoticesGoToStandardError) {
    TempFile file("notice", {kHeader, kSimple, simpleCountLine(1),
                             slotLine(0, '0', '0', {block("1")}), "\r\n"});
    CaptureStderr();
    // Alone on the counter, this stream plays as bar 1 of 2.
    streamPasses(handle, file.path(), 100, 1, 2, 0);
    // The notice is compared byte for byte, including its \r\n line ends, and must appear on
    // standard error only.
    EXPECT_EQ(GetCapturedStderr(),
              "Notice: This sequence is only written for 1 Lumenframes, you have 2 selected.\r\n"
              "        The remaining devices will be treated as repeats.\r\n");
}

// An empty lines vector still creates an empty file, so the test appends "-missing" to point at a
// path that does not exist; out, when set, follows the path on standard output.
struct RefusedCase {
    const char* name;
    std::vector<std::string> lines;  // none: the file does not exist
    std::string out;
    std::string err;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

// Deriving from Streaming keeps its TearDown, so every refusal must also leave running_threads at
// 0.
class RefusedFile : public Streaming, public ::testing::WithParamInterface<RefusedCase> {};

// A file the stream cannot play ends the call without a single colour sent.
TEST_P(RefusedFile, ReturnsWithoutPlaying) {
    const RefusedCase& c = GetParam();
    TempFile file(c.name, c.lines);
    std::string path = file.path();
    if (c.lines.empty())
        path += "-missing";
    CaptureStdout();
    CaptureStderr();
    // A refusal must return quickly and send nothing at all, so the 500 ms limit catches any wait
    // on the counter or any hold.
    const long ms = elapsedMs([&] { streamData(handle, path.data(), 100, 0, 1); });
    const std::string err = GetCapturedStderr();
    const std::string out = GetCapturedStdout();
    EXPECT_EQ(out, c.out.empty() ? "" : path + c.out);
    EXPECT_EQ(err, c.err);
    EXPECT_TRUE(emu::received(0).empty());
    EXPECT_LT(ms, 500);
}

// Lines ending in a bare line feed are refused as an unknown format. A file with no active slots,
// or with no count line, returns without any message. A loop start is valid only from 01 up to the
// active slot count, so 00 and 03 are both refused for two slots.
INSTANTIATE_TEST_SUITE_P(
    Stream, RefusedFile,
    ::testing::Values(
        RefusedCase{"missing", {}, " did not open.\r\n", ""},
        RefusedCase{"line_feed_only",
                    {"Lumenframe RGB-8 Sequence\n", "Version: Simple Sequence Format\n",
                     "Active Slots: 01\n", "slot 00 0 0 - 100000000000000000000000\n"},
                    "",
                    "Unknown file format.\r\n"},
        RefusedCase{"no_active_slot",
                    {kHeader, kSimple, simpleCountLine(0), slotLine(0, '0', '0', {block("1")})},
                    "",
                    ""},
        RefusedCase{"no_count_line", {kHeader, kSimple}, "", ""},
        RefusedCase{
            "loop_start_00",
            {kHeader, kMultiple, multipleCountLine(1, 0, 2), slotLine(0, '0', '0', {block("1")})},
            "",
            "Loop start 00 lies outside the 2 active slots.\r\n"},
        RefusedCase{
            "loop_start_beyond",
            {kHeader, kMultiple, multipleCountLine(1, 3, 2), slotLine(0, '0', '0', {block("1")})},
            "",
            "Loop start 03 lies outside the 2 active slots.\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
