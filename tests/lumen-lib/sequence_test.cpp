// Sequence download and upload against an emulated bar.
#include "lumen-lib/sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bar_fixture.h"
#include "sequence_files.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Every slot gets a distinct colour and hold/fade byte, covering the digits A to F.
emu::BarState patternedBar(std::uint8_t active) {
    // Default-constructs the state, then fills every slot. Colour byte i of slot s is s·13 + i·29,
    // truncated to 8 bits; slot 1, byte 1 gives 42 = 0x2A. Only 12 colour bytes are set per slot,
    // giving 24 digits per slot line. holdFade is s·37 + 11, so slot 0 gets 0x0B, which reads as
    // hold 0, fade B.
    emu::BarState state;
    state.activeSlots = active;
    for (std::size_t s = 0; s < emu::kSlotCount; ++s) {
        for (std::size_t i = 0; i < 12; ++i) {
            state.slots[s].color[i] = static_cast<std::uint8_t>(s * 13 + i * 29);
        }
        state.slots[s].holdFade = static_cast<std::uint8_t>(s * 37 + 11);
    }
    return state;
}

// Counts reports with code 6. That code carries a slot's index, colour bytes and hold/fade byte to
// the bar, so this number is how many slots an upload wrote.
std::size_t slotWrites(const std::vector<emu::Report>& reports) {
    return std::count_if(reports.begin(), reports.end(), [](const auto& r) { return r[0] == 6; });
}

class Download : public BarTest {
  protected:
    // Five active slots. Slots 2 and 7 get hold/fade A3 and colour bytes F0 0F, so their lines are
    // easy to recognise: one is inside the active range and one is outside it.
    void SetUp() override {
        openBar("serial=1");
        emu::BarState state = patternedBar(5);
        state.slots[2].holdFade = 0xA3;
        state.slots[2].color = {0xF0, 0x0F};
        state.slots[7].holdFade = 0xA3;
        state.slots[7].color = {0xF0, 0x0F};
        emu::setState(0, state);
    }
    // 80 zero-filled lines of 41 bytes each. This matches the width and line count passed to
    // download.
    FileLines file{80, 41};
};

TEST_F(Download, BlankReadsOnlyTheActiveSlots) {
    download(handle, file.data(), 41, 80, true);
    EXPECT_EQ(file.line(0), "Lumenframe RGB-8 Sequence\r\n");
    EXPECT_EQ(file.line(1), "Version: Simple Sequence Format\r\n");
    EXPECT_EQ(file.line(2), "Active Slots: 05\r\n");
    EXPECT_EQ(file.line(5), "slot 02 A 3 - F00F00000000000000000000\r\n");
    for (int slot = 5; slot < 76; ++slot) {
        EXPECT_EQ(file.line(3 + slot), slotLine(slot, '0', '0', {block("")})) << slot;
    }
    EXPECT_EQ(file.line(79), "\r\n");
    // One active-count request, then one read per active slot.
    const auto reports = emu::received(0);
    ASSERT_EQ(reports.size(), 6u);
    EXPECT_EQ(reports[0], commandReport(5));
    for (std::uint8_t slot = 0; slot < 5; ++slot) {
        // Each slot read is code 7 with the slot index in byte 1, asked for in slot order.
        EXPECT_EQ(reports[1 + slot], commandReport(7, {slot}));
    }
}

// Without blank, download asks for the active count once and reads each of the 76 slots, giving 77
// reports. Every one of the 80 lines ends in exactly one CR LF, with no other CR or LF before it.
TEST_F(Download, WithoutBlankReadsAll76Slots) {
    download(handle, file.data(), 41, 80, false);
    EXPECT_EQ(file.line(2), "Active Slots: 05\r\n");
    EXPECT_EQ(file.line(10), "slot 07 A 3 - F00F00000000000000000000\r\n");
    EXPECT_EQ(emu::received(0).size(), 77u);
    for (int i = 0; i < 80; ++i) {
        const std::string line = file.line(i);
        ASSERT_GE(line.size(), 2u) << i;
        EXPECT_EQ(line.substr(line.size() - 2), "\r\n") << i;
        EXPECT_EQ(line.find_first_of("\r\n"), line.size() - 2) << i;
    }
}

TEST_F(Download, KeepsToTheCallersBuffers) {
    constexpr int kWidth = 16;
    FileLines small(4, kWidth + 1);  // one guard byte after each line's share
    for (int i = 0; i < 4; ++i)
        small.data()[i][kWidth] = '#';
    download(handle, small.data(), kWidth, 4, true);
    EXPECT_EQ(small.line(0), "Lumenframe RGB-");
    EXPECT_EQ(small.line(3), "slot 00 0 B - 0");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(small.data()[i][kWidth], '#') << i;
}

class Upload : public BarTest {
  protected:
    void SetUp() override { openBar("serial=1 brightness=60"); }

    // FileLines appends the empty line that ends a sequence. By default the file is not blank,
    // goes to bar 0 of 1, and prints warnings.
    int uploadLines(const std::vector<std::string>& lines, bool blank = false, unsigned char id = 0,
                    unsigned char total = 1, bool warn = true) {
        FileLines file(lines);
        return upload(handle, file.data(), blank, id, total, warn);
    }
};

// What download wrote, uploaded again, restores every slot it read and the active count.
TEST_F(Upload, RestoresWhatDownloadRead) {
    // Runs the round trip in both modes. The wiped state runs and shows 0x55 everywhere, so the
    // effects of upload's stop, darken and start can be seen. In blank mode, slots past the 23
    // that were read stay at their default value.
    for (const bool blank : {false, true}) {
        SCOPED_TRACE(blank ? "blank" : "all slots");
        const emu::BarState original = patternedBar(23);
        emu::setState(0, original);
        FileLines file(80, 41);
        download(handle, file.data(), 41, 80, blank);

        emu::BarState wiped;
        wiped.running = true;
        wiped.color.fill(0x55);
        emu::setState(0, wiped);
        // Warnings are off, so nothing reaches standard error during the round trip.
        ASSERT_EQ(upload(handle, file.data(), blank, 0, 1, false), 0);

        const emu::BarState restored = emu::state(0);
        EXPECT_EQ(restored.activeSlots, 23);
        const std::size_t read = blank ? 23 : emu::kSlotCount;
        for (std::size_t s = 0; s < emu::kSlotCount; ++s) {
            EXPECT_EQ(restored.slots[s], s < read ? original.slots[s] : emu::Slot{}) << s;
        }
        EXPECT_TRUE(restored.running);
        EXPECT_EQ(restored.brightness, 100) << "shown dark at the saved brightness";
        EXPECT_EQ(restored.color, decltype(restored.color){});
    }
}

// Upload first stops the bar (3) and asks for the saved brightness (12). It shows black at that
// brightness: the bar opened with brightness=60, and 60 goes in byte 25. It then writes the slot
// (6) and sets the active count (4), then starts (2). The slot report has the index in byte 1 and
// 12 colour bytes in bytes 2 to 13. Block "F" packs to F0 followed by zeros. Hold '1' and fade '2'
// give 0x12 in byte 14.
TEST_F(Upload, StopsAndDarkensBeforeWriting) {
    ASSERT_EQ(
        uploadLines({kHeader, kSimple, simpleCountLine(1), slotLine(0, '1', '2', {block("F")})}),
        0);
    const auto reports = emu::received(0);
    ASSERT_GE(reports.size(), 6u);
    EXPECT_EQ(reports[0], commandReport(3));
    EXPECT_EQ(reports[1], commandReport(12));
    emu::Report dark = commandReport(0);
    dark[25] = 60;
    EXPECT_EQ(reports[2], dark);
    EXPECT_EQ(reports[3], commandReport(6, {0, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12}));
    EXPECT_EQ(reports[4], commandReport(4, {1}));
    EXPECT_EQ(reports[5], commandReport(2));
}

struct VersionCase {
    std::string line;
    int result;
};

void PrintTo(const VersionCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(c.line);
}

class UploadVersion : public Upload, public ::testing::WithParamInterface<VersionCase> {};

// Blocks "1" and "2" in slots 0 and 1 make an accepted upload give 2 active slots, with 0x20 as
// slot 1's first colour byte. A refused file prints one message and returns -1. It leaves the
// slots and the count of 9 as they were, and the bar is not started.
TEST_P(UploadVersion, AcceptsOnlyTheKnownLines) {
    emu::BarState state = patternedBar(9);
    emu::setState(0, state);
    // The multiple format reads its counts from fixed columns, so it gets its own count line: 1
    // device, loop start 1, 2 active slots.
    const bool multiple = GetParam().line.find("Multiple") != std::string::npos;
    const std::string countLine = multiple ? multipleCountLine(1, 1, 2) : simpleCountLine(2);
    CaptureStderr();
    const int result =
        uploadLines({kHeader, GetParam().line, countLine, slotLine(0, '1', '1', {block("1")}),
                     slotLine(1, '1', '1', {block("2")})});
    const std::string messages = GetCapturedStderr();
    EXPECT_EQ(result, GetParam().result);
    const emu::BarState after = emu::state(0);
    if (result == 0) {
        EXPECT_EQ(messages, "");
        EXPECT_EQ(after.activeSlots, 2);
        EXPECT_EQ(after.slots[1].color[0], 0x20);
    } else {
        EXPECT_EQ(messages, "Unknown file format.\r\n");
        EXPECT_EQ(after.slots, state.slots);
        EXPECT_EQ(after.activeSlots, 9);
        EXPECT_FALSE(after.running);
    }
}

INSTANTIATE_TEST_SUITE_P(Sequence, UploadVersion,
                         ::testing::Values(VersionCase{kSimple, 0},
                                           VersionCase{"Version: Simple Sequence Format", 0},
                                           VersionCase{"Version: Multiple Sequence Format", 0},
                                           VersionCase{"Version: Simple Sequence Format\n", -1},
                                           VersionCase{"Version: Simple Sequence Format \r\n", -1},
                                           VersionCase{"Version: Complex Sequence Format\r\n", -1},
                                           VersionCase{"Lumenframe RGB-8 Sequence\r\n", -1}));

// With warn off, the same refusal still returns -1 but prints nothing.
TEST_F(Upload, UnknownFormatIsQuietWithoutWarn) {
    CaptureStderr();
    EXPECT_EQ(uploadLines({kHeader, "Version: 2\r\n"}, false, 0, 1, false), -1);
    EXPECT_EQ(GetCapturedStderr(), "");
}

// `id` is the bar's 0-based position among the `total` selected bars. `devices` is the number of
// device blocks on each slot line.
struct NoticeCase {
    const char* name;
    bool multiple;
    int devices;
    int active;
    unsigned char id;
    unsigned char total;
    std::string expected;
};

void PrintTo(const NoticeCase& c, std::ostream* out) {
    *out << c.name;
}

class UploadNotices : public Upload, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(UploadNotices, WriteTheirExactTexts) {
    const NoticeCase& c = GetParam();
    std::vector<std::string> lines = {
        kHeader, c.multiple ? kMultiple : kSimple,
        c.multiple ? multipleCountLine(c.devices, 1, c.active) : simpleCountLine(c.active)};
    const std::vector<std::string> blocks(c.devices, block("A"));
    for (int s = 0; s < c.active; ++s)
        lines.push_back(slotLine(s, '0', '0', blocks));
    CaptureStderr();
    EXPECT_EQ(uploadLines(lines, false, c.id, c.total), 0);
    EXPECT_EQ(GetCapturedStderr(), c.expected);
}

// This second line follows only the "only written for" notice.
const std::string kRepeats = "        The remaining devices will be treated as repeats.\r\n";

// Notices depend on the bar's position. A one-device file says "only written for" plus the repeats
// line on the second bar, and nothing on the first. A three-device file on two bars tells only the
// last bar "can utilize 3". On five bars only id 3, the first bar beyond the devices, prints the
// repeats notice. The over-76 notice appears for id 0, and id 1 gets the device notice instead.
INSTANTIATE_TEST_SUITE_P(
    Sequence, UploadNotices,
    ::testing::Values(
        NoticeCase{"simple_first_of_two", false, 1, 3, 0, 2, ""},
        NoticeCase{"simple_second_of_two", false, 1, 3, 1, 2,
                   "Notice: This sequence is only written for 1 Lumenframes, you have 2 "
                   "selected.\r\n" +
                       kRepeats},
        NoticeCase{"three_on_two_last", true, 3, 3, 1, 2,
                   "Notice: This sequence can utilize 3 Lumenframes, you only have 2 "
                   "selected.\r\n"},
        NoticeCase{"three_on_two_first", true, 3, 3, 0, 2, ""},
        NoticeCase{"three_on_five_fourth", true, 3, 3, 3, 5,
                   "Notice: This sequence is only written for 3 Lumenframes, you have 5 "
                   "selected.\r\n" +
                       kRepeats},
        NoticeCase{"three_on_five_fifth", true, 3, 3, 4, 5, ""},
        NoticeCase{"hundred_looping_first", true, 1, 100, 0, 1,
                   "Notice: More than 76 looping slots are in the sequence, 24 are being "
                   "ignored.\r\n"},
        NoticeCase{"hundred_looping_second", true, 1, 100, 1, 2,
                   "Notice: This sequence is only written for 1 Lumenframes, you have 2 "
                   "selected.\r\n" +
                       kRepeats}),
    [](const auto& info) { return std::string(info.param.name); });

// Bars beyond the sequence's device count repeat the blocks from the first.
TEST_F(Upload, EachBarTakesItsDeviceBlock) {
    // Bar id k takes block k mod 3, so the digits are 1, 2, 3, 1, 2. A slot's first colour byte is
    // that digit shifted into the high half, so block "3" gives 0x30.
    const std::vector<std::string> lines = {
        kHeader, kMultiple, multipleCountLine(3, 1, 1),
        slotLine(0, '0', '0', {block("1"), block("2"), block("3")})};
    const std::uint8_t expectedDigit[] = {1, 2, 3, 1, 2};
    for (unsigned char id = 0; id < 5; ++id) {
        CaptureStderr();
        ASSERT_EQ(uploadLines(lines, false, id, 5), 0);
        // Notices for bars beyond the device count are discarded here. UploadNotices checks their
        // texts.
        GetCapturedStderr();
        EXPECT_EQ(emu::state(0).slots[0].color[0], expectedDigit[id] << 4) << int{id};
    }
}

// Loop start 05 with 20 active slots: file slots 4 to 19 become bar slots 0 to 15.
TEST_F(Upload, StoresTheLoopingWindow) {
    // Loop start 5 with 20 active slots gives a window of 20 − 5 + 1 = 16 slots. Each tag is the
    // file slot number in hex, so bar slot s gets first colour byte 4 + s.
    std::vector<std::string> lines = {kHeader, kMultiple, multipleCountLine(1, 5, 20)};
    for (int s = 0; s < 30; ++s) {
        char tag[3];
        std::snprintf(tag, sizeof tag, "%02X", s);
        lines.push_back(slotLine(s, '0', '0', {block(tag)}));
    }
    for (const bool blank : {true, false}) {
        SCOPED_TRACE(blank ? "blank" : "not blank");
        // Resets both the bar and its report log, so each pass counts only its own slot writes.
        emu::setState(0, emu::BarState{});
        emu::clearReceived(0);
        ASSERT_EQ(uploadLines(lines, blank), 0);
        const emu::BarState state = emu::state(0);
        EXPECT_EQ(state.activeSlots, 16);
        // Without blank the window runs on over the file's further slot lines.
        const std::size_t stored = blank ? 16 : 26;
        // Without blank, 26 slots are written: file slots 4 to 29, the whole rest of the file. The
        // active count stays 16.
        EXPECT_EQ(slotWrites(emu::received(0)), stored);
        for (std::size_t s = 0; s < stored; ++s) {
            EXPECT_EQ(state.slots[s].color[0], 4 + s) << s;
        }
    }
}

// 100 looping slots: 76 are stored, the active count is clamped to 76, and slot lines from
// line 103 on are read one column further right.
TEST_F(Upload, LongSequenceIsCutTo76AndShiftedFromLine103) {
    // Loop start 30 with 129 active slots gives a window of 100. Only 76 are stored, so bar slot s
    // is file slot 29 + s, up to file slot 104, and the notice says 24 are ignored. Lines from
    // slot 100 on carry hold C and fade D.
    std::vector<std::string> lines = {kHeader, kMultiple, multipleCountLine(1, 30, 129)};
    for (int s = 0; s < 129; ++s) {
        char tag[3];
        std::snprintf(tag, sizeof tag, "%02X", s);
        lines.push_back(slotLine(s, s >= 100 ? 'C' : '1', s >= 100 ? 'D' : '2', {block(tag)}));
    }
    CaptureStderr();
    ASSERT_EQ(uploadLines(lines), 0);
    EXPECT_EQ(GetCapturedStderr(),
              "Notice: More than 76 looping slots are in the sequence, 24 are being ignored.\r\n");
    const emu::BarState state = emu::state(0);
    EXPECT_EQ(state.activeSlots, 76);
    EXPECT_EQ(slotWrites(emu::received(0)), 76u);
    // File slot 29 + s is bar slot s; file slot 100 is on line 103.
    EXPECT_EQ(state.slots[70].color[0], 99);
    EXPECT_EQ(state.slots[70].holdFade, 0x12);
    EXPECT_EQ(state.slots[71].color[0], 100);
    EXPECT_EQ(state.slots[71].holdFade, 0xCD);
    EXPECT_EQ(state.slots[75].color[0], 104);
}

struct LoopStartCase {
    int loopStart;
    int active;
    int result;
};

void PrintTo(const LoopStartCase& c, std::ostream* out) {
    *out << "loop start " << c.loopStart << " of " << c.active;
}

class UploadLoopStart : public Upload, public ::testing::WithParamInterface<LoopStartCase> {};

// A loop start of 00 or beyond the active slots is refused before any slot is written.
TEST_P(UploadLoopStart, MustNameAnActiveSlot) {
    // Refused: loop start 0, 21 of 20, and 1 of 0. Accepted: 20 of 20, which stores a single slot,
    // and 1 of 20, which stores all 20.
    const LoopStartCase& c = GetParam();
    const emu::BarState before = patternedBar(7);
    emu::setState(0, before);
    std::vector<std::string> lines = {kHeader, kMultiple,
                                      multipleCountLine(1, c.loopStart, c.active)};
    for (int s = 0; s < 25; ++s)
        lines.push_back(slotLine(s, '0', '0', {block("F")}));
    CaptureStderr();
    EXPECT_EQ(uploadLines(lines), c.result);
    const std::string messages = GetCapturedStderr();
    const emu::BarState after = emu::state(0);
    if (c.result == 0) {
        EXPECT_EQ(messages, "");
        EXPECT_EQ(after.activeSlots, c.active - c.loopStart + 1);
    } else {
        char expected[80];
        std::snprintf(expected, sizeof expected,
                      "Loop start %02d lies outside the %d active slots.\r\n", c.loopStart,
                      c.active);
        EXPECT_EQ(messages, expected);
        EXPECT_EQ(after.slots, before.slots);
        EXPECT_EQ(after.activeSlots, 7);
        EXPECT_EQ(slotWrites(emu::received(0)), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Sequence, UploadLoopStart,
                         ::testing::Values(LoopStartCase{0, 20, -1}, LoopStartCase{21, 20, -1},
                                           LoopStartCase{1, 0, -1}, LoopStartCase{20, 20, 0},
                                           LoopStartCase{1, 20, 0}));

// With no lines, the file holds only the empty end line. Upload still returns 0, writes no slot,
// sets one active slot, and starts the bar showing black.
TEST_F(Upload, EmptyFileLeavesTheBarDarkWithOneActiveSlot) {
    emu::setState(0, patternedBar(9));
    EXPECT_EQ(uploadLines({}), 0);
    const emu::BarState state = emu::state(0);
    EXPECT_EQ(slotWrites(emu::received(0)), 0u);
    EXPECT_EQ(state.activeSlots, 1);
    EXPECT_TRUE(state.running);
    EXPECT_EQ(state.color, decltype(state.color){});
}

}  // namespace
