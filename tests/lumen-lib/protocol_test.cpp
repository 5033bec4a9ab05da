// The device library's commands as an emulated bar receives and answers them.
#include "lumen-lib/protocol.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bar_fixture.h"

namespace {

// Pairs one device-library call with the single 32-byte report the emulated bar must receive from
// it. `name` also becomes the test's name.
struct CommandCase {
    const char* name;
    std::function<void(hid_device*)> operation;
    emu::Report expected;  // the one report the bar must receive
};

void PrintTo(const CommandCase& c, std::ostream* out) {
    *out << c.name;
}

// Expected set-name report: code 8, then the name's bytes from byte 1, then zeros. A 26-character
// name fills bytes 1 to 26.
emu::Report nameReport(const std::string& name) {
    emu::Report report = commandReport(8);
    std::copy(name.begin(), name.end(), report.begin() + 1);
    return report;
}

// Takes the name by value so setName gets a writable buffer, which lets the cases pass string
// literals.
void setNameTo(hid_device* handle, std::string name) {
    setName(handle, name.data());
}

// The colour report carries code 0, colour bytes 0x10..0x27 in bytes 1..24 and brightness 255 in
// byte 25. The cases below also fix several rules. setActiveSlots keeps to 1..76 (0 gives 1, 77
// and 200 give 76). setBrightness sends 150 unchanged. setName cuts to 26 characters before it
// drops control characters, and lets bytes above 0x7F through. start_comm sends the same code 10
// as getSerial.
std::vector<CommandCase> commandCases() {
    emu::Report colorReport = commandReport(0);
    for (int i = 0; i < 24; ++i)
        colorReport[1 + i] = static_cast<std::uint8_t>(0x10 + i);
    colorReport[25] = 255;
    return {
        {"setColor",
         [](hid_device* h) {
             // The buffer holds 30 bytes, six more than a colour, so the expected report shows
             // which bytes are copied.
             unsigned char color[30];
             for (int i = 0; i < 30; ++i)
                 color[i] = static_cast<unsigned char>(0x10 + i);
             setColor(h, color, 255);  // bytes after the 24th are not sent
         },
         colorReport},
        {"getColor", [](hid_device* h) { delete[] getColor(h); }, commandReport(1)},
        {"start", start, commandReport(2)},
        {"stop", stop, commandReport(3)},
        {"setActiveSlots_0", [](hid_device* h) { setActiveSlots(h, 0); }, commandReport(4, {1})},
        {"setActiveSlots_1", [](hid_device* h) { setActiveSlots(h, 1); }, commandReport(4, {1})},
        {"setActiveSlots_76", [](hid_device* h) { setActiveSlots(h, 76); }, commandReport(4, {76})},
        {"setActiveSlots_77", [](hid_device* h) { setActiveSlots(h, 77); }, commandReport(4, {76})},
        {"setActiveSlots_200", [](hid_device* h) { setActiveSlots(h, 200); },
         commandReport(4, {76})},
        {"getActiveSlots", [](hid_device* h) { getActiveSlots(h); }, commandReport(5)},
        {"setName", [](hid_device* h) { setNameTo(h, "Desk"); }, nameReport("Desk")},
        {"setName_cut_to_26", [](hid_device* h) { setNameTo(h, "abcdefghijklmnopqrstuvwxyz0123"); },
         nameReport("abcdefghijklmnopqrstuvwxyz")},
        {"setName_drops_control", [](hid_device* h) { setNameTo(h, "ab\tcd"); },
         nameReport("abcd")},
        {"setName_only_control", [](hid_device* h) { setNameTo(h, "\t\n\r\x1f"); },
         commandReport(8)},
        // Control characters are dropped after the cut: the 27th character never counts.
        {"setName_cut_before_filter",
         [](hid_device* h) { setNameTo(h, "\t" + std::string(25, 'x') + "yz"); },
         nameReport(std::string(25, 'x'))},
        {"setName_high_bytes_pass", [](hid_device* h) { setNameTo(h, "\xe9t\xe9"); },
         nameReport("\xe9t\xe9")},
        {"getName", [](hid_device* h) { delete[] getName(h); }, commandReport(9)},
        {"getSerial", [](hid_device* h) { delete[] getSerial(h); }, commandReport(10)},
        {"start_comm", start_comm, commandReport(10)},
        {"setBrightness_unclamped", [](hid_device* h) { setBrightness(h, 150); },
         commandReport(11, {150})},
        {"getBrightness", [](hid_device* h) { getBrightness(h); }, commandReport(12)},
    };
}

// Combines the bar fixture, which checks at teardown that no command arrived malformed, with a
// CommandCase parameter.
class CommandBytes : public BarTest, public ::testing::WithParamInterface<CommandCase> {};

// On a bar that answers normally, each call must send exactly the expected report. It must finish
// well under the one-second wait seen with a silent bar, and it must leave no answer queued.
TEST_P(CommandBytes, BarReceivesOneWholeReport) {
    openBar("serial=1");
    const long ms = elapsedMs([&] { GetParam().operation(handle); });
    const auto reports = emu::received(0);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], GetParam().expected);
    EXPECT_LT(ms, 500) << "an answered exchange must not wait for the time-out";
    // Every answer was consumed: nothing is left queued for the next exchange.
    unsigned char rest[32];
    // A zero time-out read returns at once. A result of 0 means no report was waiting.
    EXPECT_EQ(hid_read_timeout(handle, rest, sizeof rest, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Device, CommandBytes, ::testing::ValuesIn(commandCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// `setting` is the emulator's serial= value, and `text` is the string getSerial must return for
// it.
struct SerialCase {
    const char* setting;
    const char* text;
};

void PrintTo(const SerialCase& c, std::ostream* out) {
    *out << c.setting;
}

class SerialText : public BarTest, public ::testing::WithParamInterface<SerialCase> {};

// The cases show that the serial is padded with zeros to eight digits and printed in uppercase:
// "ab" gives "000000AB" and "0" gives "00000000".
TEST_P(SerialText, IsEightUppercaseDigitsMostSignificantFirst) {
    openBar(std::string("serial=") + GetParam().setting);
    EXPECT_STREQ(owned(getSerial(handle)).get(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Device, SerialText,
                         ::testing::Values(SerialCase{"12345678", "12345678"},
                                           SerialCase{"ab", "000000AB"},
                                           SerialCase{"FEDCBA98", "FEDCBA98"},
                                           SerialCase{"0", "00000000"}));

// miss_serial=3 makes the bar ignore the first three requests. getSerial repeats code 10 until it
// gets an answer, so four identical reports arrive. Three 50 ms waits take at least 150 ms, still
// well under a second.
TEST_F(BarTest, SerialIsAskedAgainEvery50msUntilAnswered) {
    openBar("serial=CAFE0001 miss_serial=3");
    std::unique_ptr<char[]> serial;
    const long ms = elapsedMs([&] { serial = owned(getSerial(handle)); });
    EXPECT_STREQ(serial.get(), "CAFE0001");
    const auto reports = emu::received(0);
    EXPECT_EQ(reports.size(), 4u);
    for (const auto& report : reports)
        EXPECT_EQ(report, commandReport(10));
    EXPECT_GE(ms, 150);
    EXPECT_LT(ms, 1000);
}

// Colour byte i is i·11, so the text runs 00, 0B, 16, … up to FD for i = 23 (23·11 = 253). Each
// byte becomes two uppercase hex digits, 48 in all.
TEST_F(BarTest, GettersReadTheBarsAnswers) {
    openBar("serial=1 name=Desk brightness=80 active=17");
    emu::BarState state = emu::state(0);
    for (int i = 0; i < 24; ++i)
        state.color[i] = static_cast<std::uint8_t>(i * 11);
    emu::setState(0, state);

    EXPECT_STREQ(owned(getName(handle)).get(), "Desk");
    EXPECT_EQ(getBrightness(handle), 80);
    EXPECT_EQ(getActiveSlots(handle), 17);
    EXPECT_STREQ(owned(getColor(handle)).get(), "000B16212C37424D58636E79848F9AA5B0BBC6D1DCE7F2FD");
}

// A 26-character name fills the whole report payload. getName still returns it followed by a
// terminating zero, so its buffer holds at least 27 bytes.
TEST_F(BarTest, NameOf26CharactersComesBackWhole) {
    openBar("serial=1");
    std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    setName(handle, name.data());
    const auto stored = owned(getName(handle));
    EXPECT_EQ(std::string(stored.get(), 27), name + '\0');
}

// setColor's brightness 42 goes to the shown brightness, while setBrightness's 55 goes to the
// saved one. color[21] is the red byte of the eighth LED.
TEST_F(BarTest, SettersChangeTheBar) {
    openBar("serial=1");
    unsigned char red[24] = {};
    for (int led = 0; led < 8; ++led)
        red[3 * led] = 0xFF;
    setColor(handle, red, 42);
    setBrightness(handle, 55);
    start(handle);
    const emu::BarState state = emu::state(0);
    EXPECT_EQ(state.color[0], 0xFF);
    EXPECT_EQ(state.color[1], 0x00);
    EXPECT_EQ(state.color[21], 0xFF);
    EXPECT_EQ(state.brightness, 42);
    EXPECT_EQ(state.savedBrightness, 55);
    EXPECT_TRUE(state.running);
    stop(handle);
    EXPECT_FALSE(emu::state(0).running);
}

// A bar that is gone: every read fails, and the results come from the zeroed request.
TEST_F(BarTest, UnpluggedBarGivesZeroResults) {
    // unplug_after=0 makes every exchange fail from the first. Each getter returns what its zeroed
    // buffer gives: serial "00000000", an empty name, 48 '0' digits, and 0 for brightness and
    // active slots. All of it finishes within 500 ms.
    openBar("serial=12345678 name=Desk brightness=80 unplug_after=0");
    std::unique_ptr<char[]> serial, name, color;
    const long ms = elapsedMs([&] {
        serial = owned(getSerial(handle));
        name = owned(getName(handle));
        color = owned(getColor(handle));
    });
    EXPECT_STREQ(serial.get(), "00000000");
    EXPECT_STREQ(name.get(), "");
    EXPECT_EQ(std::string(color.get()), std::string(48, '0'));
    EXPECT_EQ(getBrightness(handle), 0);
    EXPECT_EQ(getActiveSlots(handle), 0);
    EXPECT_LT(ms, 500);
}

// Writes that fail are recorded for the calling thread until taken; a silent bar that still
// takes its reports is no write failure.
TEST_F(BarTest, WriteFailuresAreRecordedUntilTaken) {
    // Bar 0 takes two reports and is then unplugged. Bar 1 takes reports but never answers.
    openBar("serial=1 unplug_after=2; serial=2 silent");
    unsigned char black[26] = {};
    // Clears any record this thread may already hold, so the checks below start from none.
    takeWriteFailure();
    setColor(handle, black, 255);
    setColor(handle, black, 255);
    EXPECT_FALSE(takeWriteFailure()) << "the first two commands reached the bar";
    setColor(handle, black, 255);
    EXPECT_TRUE(takeWriteFailure());
    EXPECT_FALSE(takeWriteFailure()) << "taking the record clears it";
    // Another thread has a record of its own.
    setColor(handle, black, 255);
    // A new thread starts with no record of its own, while this thread's pending record survives
    // to be taken next.
    std::thread([] { EXPECT_FALSE(takeWriteFailure()); }).join();
    EXPECT_TRUE(takeWriteFailure());

    // Bar 1 never answers, but stop's write still reaches it, so no failure is recorded.
    hid_device* silent = emu::open(1);
    ASSERT_NE(silent, nullptr);
    stop(silent);
    EXPECT_FALSE(takeWriteFailure());
    hid_close(silent);
}

struct SilentCase {
    const char* name;
    std::function<int(hid_device*)> operation;  // returns what the caller would get
};

void PrintTo(const SilentCase& c, std::ostream* out) {
    *out << c.name;
}

class SilentBar : public BarTest, public ::testing::WithParamInterface<SilentCase> {};

// A bar that stopped answering must not hold its caller for more than about a second.
TEST_P(SilentBar, WaitIsBounded) {
    // silent_after=1 makes the bar answer only the first exchange. getBrightness spends that
    // answer, so the measured operation meets a silent bar. The operation must give up after
    // roughly 0.9 to 1.6 seconds and return 0.
    openBar("serial=1 name=Desk brightness=80 silent_after=1");
    ASSERT_EQ(getBrightness(handle), 80);  // the one answered exchange
    int result = -1;
    const long ms = elapsedMs([&] { result = GetParam().operation(handle); });
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 1600);
    EXPECT_EQ(result, 0);
}

INSTANTIATE_TEST_SUITE_P(Device, SilentBar,
                         ::testing::Values(SilentCase{"readData_setter",
                                                      [](hid_device* h) {
                                                          // setBrightness writes and then waits for the bar's
                                                          // answer, so it meets the same bound as a getter.
                                                          setBrightness(h, 10);
                                                          return 0;
                                                      }},
                                           SilentCase{"read_loop_getter",
                                                      [](hid_device* h) {
                                                          return static_cast<int>(getBrightness(h));
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Values below 1 become 1 and values above 100 become 100. Values in between pass unchanged.
TEST(MakeBrightness, ClampsTo1To100) {
    const std::pair<int, int> cases[] = {{0, 1},     {-5, 1},    {1, 1},     {42, 42},
                                         {100, 100}, {101, 100}, {150, 100}, {100000, 100}};
    for (const auto& [requested, expected] : cases) {
        EXPECT_EQ(makeBrightness(requested), expected) << requested;
    }
}

// DISABLE_READ is fixed for the whole process. The assertion stops this file's run when the
// variable is set, since expectations such as the empty queue after each command assume answers
// are read.
TEST(DisableRead, UnsetWithoutTheVariable) {
    ASSERT_EQ(std::getenv("DISABLE_READ"), nullptr) << "run this suite without DISABLE_READ";
    EXPECT_FALSE(DISABLE_READ);
}

}  // namespace
