// The lumen utility's commands against emulated bars, run in-process.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bar_fixture.h"
#include "cli.h"
#include "lumen-lib/protocol.h"
#include "sequence_files.h"
#include "stream_support.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The tool runs in-process, and both streams are captured around the single call so tests can
// compare their exact text.
Outcome lumen(const std::vector<std::string>& arguments) {
    CaptureStdout();
    CaptureStderr();
    const int status = lumen_tool::run(arguments);
    Outcome outcome{status, "", ""};
    outcome.err = GetCapturedStderr();
    outcome.out = GetCapturedStdout();
    return outcome;
}

// Binary mode keeps each \r\n as written, so tests can match the file's line ends.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Only serial requests (the utility finding its bars) reached bar `bar`.
bool onlySerialRequests(std::size_t bar) {
    for (const auto& report : emu::received(bar)) {
        if (report[0] != 10)
            return false;
    }
    return true;
}

class Tool : public ::testing::Test {
  protected:
    // Bar 0 has serial 12345678, the name Desk and saved brightness 80; bar 1 has serial ab and
    // defaults for everything else.
    void SetUp() override { emu::setBars("serial=12345678 name=Desk brightness=80; serial=ab"); }
    // After every command, no bar may have received a malformed report, and no stream may have
    // left anything on running_threads.
    void TearDown() override {
        for (std::size_t bar = 0; bar < emu::barCount(); ++bar) {
            EXPECT_EQ(emu::malformed(bar), 0u);
        }
        EXPECT_EQ(running_threads.load(), 0);
    }
};

struct ErrorCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string message;  // the first line on standard error
};

void PrintTo(const ErrorCase& c, std::ostream* out) {
    *out << c.name;
}

class ToolErrors : public Tool, public ::testing::WithParamInterface<ErrorCase> {};

// Only the first line of error output is compared: find returns the first line feed and one more
// keeps it. With no line feed at all, npos + 1 wraps to 0, the substring is empty, and the case
// fails. Status 2 marks usage errors, which must also point to --help. No case may send a bar
// anything but serial requests.
TEST_P(ToolErrors, ExplainAndChangeNoBar) {
    const Outcome outcome = lumen(GetParam().arguments);
    EXPECT_EQ(outcome.status, GetParam().status);
    EXPECT_EQ(outcome.err.substr(0, outcome.err.find('\n') + 1), GetParam().message + "\n");
    if (GetParam().status == 2) {
        EXPECT_NE(outcome.err.find("Try 'lumen --help'."), std::string::npos);
    }
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(onlySerialRequests(0));
    EXPECT_TRUE(onlySerialRequests(1));
}

// Serials are hexadecimal, printed upper-case in eight digits (ab becomes 000000AB). A colour
// needs 3, 6, 24 or 48 hex digits, a name at most 26 characters, and passes must lie from 1 to
// 1000000. Download names exactly one bar. File errors carry the system's message and exit with
// status 1.
INSTANTIATE_TEST_SUITE_P(
    Tool, ToolErrors,
    ::testing::Values(
        ErrorCase{"no_command", {}, 2, "lumen: no command given"},
        ErrorCase{"unknown_command", {"paint", "all"}, 2, "lumen: unknown command paint"},
        ErrorCase{"missing_bar", {"start", "9"}, 1, "lumen: no bar with serial 00000009"},
        ErrorCase{"bad_serial", {"stop", "12345678x"}, 2, "lumen: not a bar serial: 12345678x"},
        ErrorCase{"no_bar_named", {"start"}, 2, "lumen: name at least one bar"},
        ErrorCase{"missing_colour", {"color"}, 2, "lumen: missing COLOR"},
        ErrorCase{"colour_but_no_bar", {"color", "fff"}, 2, "lumen: name at least one bar"},
        ErrorCase{"bar_twice", {"start", "ab", "all"}, 2, "lumen: bar 000000AB is named twice"},
        ErrorCase{"bad_colour",
                  {"color", "FF00", "all"},
                  2,
                  "lumen: a colour has 3, 6, 24 or 48 hexadecimal digits: FF00"},
        ErrorCase{"colour_not_hex",
                  {"color", "GG0000", "all"},
                  2,
                  "lumen: a colour has 3, 6, 24 or 48 hexadecimal digits: GG0000"},
        ErrorCase{"brightness_zero",
                  {"brightness", "0", "all"},
                  2,
                  "lumen: brightness must be a number from 1 to 100: 0"},
        ErrorCase{"brightness_text",
                  {"color", "fff", "all", "--brightness", "max"},
                  2,
                  "lumen: brightness must be a number from 1 to 100: max"},
        ErrorCase{"option_without_value",
                  {"color", "fff", "all", "--brightness"},
                  2,
                  "lumen: --brightness needs a value"},
        ErrorCase{"unknown_option",
                  {"start", "all", "--active"},
                  2,
                  "lumen: unknown option --active for start"},
        ErrorCase{"name_too_long",
                  {"name", std::string(27, 'n'), "all"},
                  2,
                  "lumen: a name has at most 26 characters: " + std::string(27, 'n')},
        ErrorCase{"download_all", {"download", "f.seq", "all"}, 2, "lumen: download reads one bar"},
        ErrorCase{"zero_passes",
                  {"stream", "f.seq", "all", "--passes", "0"},
                  2,
                  "lumen: passes must be a number from 1 to 1000000: 0"},
        ErrorCase{"unreadable_file",
                  {"upload", "/nonexistent/f.seq", "all"},
                  1,
                  "lumen: cannot read /nonexistent/f.seq: No such file or directory"},
        ErrorCase{
            "folder_as_file", {"stream", "/", "all"}, 1, "lumen: cannot read /: Is a directory"},
        ErrorCase{"unwritable_file",
                  {"download", "/nonexistent/f.seq", "ab"},
                  1,
                  "lumen: cannot write /nonexistent/f.seq: No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tool, HelpAndVersion) {
    const Outcome help = lumen({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind starting at 0 can only match at the front, so this checks that help begins with the
    // usage line.
    EXPECT_EQ(help.out.rfind("Usage: lumen", 0), 0u);
    const Outcome version = lumen({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("\r\n   lumen v0.2.3\r\n"), std::string::npos) << version.out;
}

TEST_F(Tool, ListShowsEveryBarInPathOrder) {
    // The second bar gets the default path 0001:0002:00, which sorts before the explicit
    // 0001:0009:00, so the desk bar is listed first even though setBars names it second. An
    // unnamed bar shows an empty name and 100%, and no blank line follows the last entry.
    emu::setBars("serial=2 path=0001:0009:00; serial=12345678 name=Desk brightness=80");
    const Outcome outcome = lumen({"list"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out,
              "Path: 0001:0002:00\r\n"
              "Name: Desk\r\n"
              "Serial: 12345678\r\n"
              "Saved Brightness: 80%\r\n"
              "Showing: 000000 000000 000000 000000 000000 000000 000000 000000\r\n"
              "\r\n"
              "Path: 0001:0009:00\r\n"
              "Name: \r\n"
              "Serial: 00000002\r\n"
              "Saved Brightness: 100%\r\n"
              "Showing: 000000 000000 000000 000000 000000 000000 000000 000000\r\n");
}

TEST_F(Tool, ReportsABarThatCannotBeOpened) {
    // A bar that fails to open is reported on standard error, but the other bar still starts and
    // the command exits with 0.
    emu::setBars("serial=1 fail_open; serial=2");
    const Outcome outcome = lumen({"start", "all"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "lumen: cannot open the bar at 0001:0001:00\n");
    EXPECT_TRUE(emu::state(1).running);
}

TEST_F(Tool, NoBarsAtAll) {
    emu::setBars("");
    for (const auto& arguments : std::vector<std::vector<std::string>>{{"list"}, {"stop", "all"}}) {
        const Outcome outcome = lumen(arguments);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "lumen: no bars found\n");
    }
}

// Serials match in either case ("ab" and "AB"), and spaces inside a colour are accepted; a
// six-digit colour paints every LED, so channels 21 to 23 hold the last LED. Each setter changes
// only the bars it names.
TEST_F(Tool, SettersChangeTheNamedBars) {
    EXPECT_EQ(lumen({"name", "Shelf left", "ab"}).status, 0);
    EXPECT_EQ(lumen({"brightness", "35", "AB"}).status, 0);
    EXPECT_EQ(lumen({"color", "ff 80 00", "all", "--brightness", "60"}).status, 0);
    EXPECT_EQ(lumen({"start", "12345678"}).status, 0);

    const emu::BarState desk = emu::state(0);
    const emu::BarState other = emu::state(1);
    EXPECT_EQ(other.nameText(), "Shelf left");
    EXPECT_EQ(other.savedBrightness, 35);
    EXPECT_EQ(desk.nameText(), "Desk");
    EXPECT_EQ(desk.savedBrightness, 80);
    for (const emu::BarState& state : {desk, other}) {
        EXPECT_EQ(state.color[21], 0xFF);
        EXPECT_EQ(state.color[22], 0x80);
        EXPECT_EQ(state.color[23], 0x00);
        EXPECT_EQ(state.brightness, 60);
    }
    EXPECT_TRUE(desk.running);
    EXPECT_FALSE(other.running);
    EXPECT_EQ(lumen({"stop", "all"}).status, 0);
    EXPECT_FALSE(emu::state(0).running);
}

TEST_F(Tool, DownloadThenUploadCopiesASequence) {
    emu::BarState source = emu::state(0);
    source.activeSlots = 3;
    // Slot 1 gets the colour bytes F0 0F and the byte 0xA3, which the file writes as the two
    // characters "A 3" before its colour text.
    source.slots[1] = {{0xF0, 0x0F}, 0xA3};
    emu::setState(0, source);
    // The file starts empty; download must overwrite it.
    TempFile file("tool-copy", {});
    ASSERT_EQ(lumen({"download", file.path(), "12345678", "--active"}).status, 0);
    const std::string text = contents(file.path());
    EXPECT_NE(text.find("Active Slots: 03\r\nslot 00 0 0 - "), std::string::npos);
    EXPECT_NE(text.find("\r\nslot 01 A 3 - F00F00000000000000000000\r\n"), std::string::npos);
    // A downloaded file ends with a blank line after the last slot.
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");

    // Upload with --active copies the active slot count and leaves the receiving bar running.
    ASSERT_EQ(lumen({"upload", file.path(), "ab", "--active"}).status, 0);
    const emu::BarState copy = emu::state(1);
    EXPECT_EQ(copy.activeSlots, 3);
    EXPECT_EQ(copy.slots[1], source.slots[1]);
    EXPECT_TRUE(copy.running);
}

TEST_F(Tool, UploadGivesEachBarItsBlock) {
    emu::setBars("serial=1; serial=2; serial=3");
    TempFile file("tool-row", {kHeader, kMultiple, multipleCountLine(2, 1, 1),
                               slotLine(0, '0', '0', {block("1"), block("2")}), "\r\n"});
    // Bars are named as 3, 1, 2, so serial 3 (bar index 2) gets block 1 (0x10) and serial 1 gets
    // block 2 (0x20). The file has only two blocks, so serial 2 wraps back to block 1, and the
    // notice says so.
    const Outcome outcome = lumen({"upload", file.path(), "3", "1", "2"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err,
              "Notice: This sequence is only written for 2 Lumenframes, you have 3 selected.\r\n"
              "        The remaining devices will be treated as repeats.\r\n");
    EXPECT_EQ(emu::state(2).slots[0].color[0], 0x10);
    EXPECT_EQ(emu::state(0).slots[0].color[0], 0x20);
    EXPECT_EQ(emu::state(1).slots[0].color[0], 0x10);
}

TEST_F(Tool, UploadRefusesAnUnknownFormat) {
    TempFile file("tool-unknown", {kHeader, "Version: Fancy\r\n", simpleCountLine(1)});
    const Outcome outcome = lumen({"upload", file.path(), "all"});
    EXPECT_EQ(outcome.status, 1);
    // The reader's own message comes first, then the tool's line naming the file, and the command
    // exits with 1.
    EXPECT_EQ(outcome.err,
              "Unknown file format.\r\nlumen: " + std::string(file.path()) + " was not uploaded\n");
}

// Two device blocks, loop start 1 and two slots. Bars are named ab first, then 12345678, so block
// 1 goes to ab (bar index 1) and block 2 to the desk bar; two passes give each bar two fades into
// slot 0 and two into slot 1.
TEST_F(Tool, StreamPlaysTheRowInStep) {
    TempFile file("tool-stream", {kHeader, kMultiple, multipleCountLine(2, 1, 2),
                                  slotLine(0, '0', '0', {block("1"), block("2")}),
                                  slotLine(1, '0', '1', {block("3"), block("4")}), "\r\n"});
    const Outcome outcome =
        lumen({"stream", file.path(), "ab", "12345678", "--passes", "2", "--brightness", "40"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    // Bar ab streams device block 1, the other bar block 2; both end on slot 1.
    EXPECT_EQ(targets(fadesOf(emu::received(1))), (std::vector<int>{0x11, 0x33, 0x11, 0x33}));
    EXPECT_EQ(targets(fadesOf(emu::received(0))), (std::vector<int>{0x22, 0x44, 0x22, 0x44}));
    EXPECT_EQ(emu::state(0).brightness, 40);
}

}  // namespace
