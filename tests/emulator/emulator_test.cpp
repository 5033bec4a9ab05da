// The emulator's hidapi surface: enumeration, the report-number rule, answers and faults.
#include "lumen-emulator/emulator.h"

#include <gtest/gtest.h>
#include <hidapi/hidapi.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace emu = lumen::emulator;

namespace {

// One bar as hid_enumerate reports it, copied into owned strings so the list can be freed before
// the checks run.
struct Enumerated {
    std::string path;
    std::wstring serial;
};

// Collects every entry hid_enumerate returns for the given IDs and checks that each carries the
// bar's own IDs whatever filter was asked for; zero IDs match any device, so enumerate(0, 0) sees
// every bar.
std::vector<Enumerated> enumerate(unsigned short vendor, unsigned short product) {
    std::vector<Enumerated> result;
    hid_device_info* list = hid_enumerate(vendor, product);
    for (hid_device_info* info = list; info != nullptr; info = info->next) {
        EXPECT_EQ(info->vendor_id, 0x26F3);
        EXPECT_EQ(info->product_id, 0x1000);
        result.push_back({info->path, info->serial_number});
    }
    // The strings were copied into result, so the list can be freed before returning.
    hid_free_enumeration(list);
    return result;
}

// Writes `bytes` through hid_write; returns its result.
int write(hid_device* handle, std::vector<unsigned char> bytes) {
    return hid_write(handle, bytes.data(), bytes.size());
}

// The 33 bytes a correct caller writes: a zero report number, then the command.
std::vector<unsigned char> command(unsigned char code, std::vector<unsigned char> payload = {}) {
    // Byte 0 stays zero as the report number and byte 1 holds the code; the payload starts at byte
    // 2 and must fit in the 31 bytes left.
    std::vector<unsigned char> bytes(33, 0);
    bytes[1] = code;
    std::copy(payload.begin(), payload.end(), bytes.begin() + 2);
    return bytes;
}

// Fixture that closes at teardown every handle its open() returned, so a failed assertion still
// leaves no handle open.
class Emulator : public ::testing::Test {
  protected:
    void TearDown() override {
        for (hid_device* handle : handles)
            hid_close(handle);
    }
    // Opens bar number `bar` and records the handle only when the open succeeded.
    hid_device* open(std::size_t bar) {
        hid_device* handle = emu::open(bar);
        if (handle != nullptr)
            handles.push_back(handle);
        return handle;
    }
    std::vector<hid_device*> handles;
};

TEST_F(Emulator, EnumeratesBarsInOrderWithPathsAndSerials) {
    // The second bar sets its own path and the third only a name, so the third bar's path and
    // serial follow from its position: 0001:0003:00 and 00000003.
    emu::setBars("serial=12345678; serial=ab path=0003:0007:00; name=x");
    const auto bars = enumerate(0x26F3, 0x1000);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].path, "0001:0001:00");
    EXPECT_EQ(bars[0].serial, L"12345678");
    EXPECT_EQ(bars[1].path, "0003:0007:00");
    // A short hex serial comes back padded to eight upper-case digits.
    EXPECT_EQ(bars[1].serial, L"000000AB");
    EXPECT_EQ(bars[2].path, "0001:0003:00");
    EXPECT_EQ(bars[2].serial, L"00000003");
    EXPECT_EQ(enumerate(0, 0).size(), 3u);
    // A vendor or product that matches no bar yields an empty list.
    EXPECT_TRUE(enumerate(0x1234, 0).empty());
    EXPECT_TRUE(enumerate(0x26F3, 0x1001).empty());
}

TEST_F(Emulator, OpensByPathOrSerialUnlessOpenFails) {
    // The second bar refuses every open, whether by index, path or serial.
    emu::setBars("serial=1; serial=2 fail_open");
    EXPECT_NE(open(0), nullptr);
    EXPECT_EQ(open(1), nullptr);
    // A path that no bar has opens nothing.
    EXPECT_EQ(hid_open_path("0009:0009:00"), nullptr);
    hid_device* bySerial = hid_open(0x26F3, 0x1000, L"00000001");
    ASSERT_NE(bySerial, nullptr);
    // Handed to the fixture so that TearDown closes it.
    handles.push_back(bySerial);
    wchar_t serial[16];
    // Returns 0 on success and fills the wide string with the bar's serial.
    ASSERT_EQ(hid_get_serial_number_string(bySerial, serial, 16), 0);
    EXPECT_STREQ(serial, L"00000001");
    EXPECT_EQ(hid_open(0x26F3, 0x1000, L"00000002"), nullptr);
}

TEST(EmulatorSettings, RejectsUnknownOrBadSettings) {
    // Each text breaks one rule: an unknown key, a serial that isn't hex, a brightness too big for
    // a byte, miss_serial without a count, a negative count and a latency that isn't a number.
    for (const char* barsText : {"colour=red", "serial=xyz", "brightness=300", "miss_serial",
                                 "silent_after=-1", "report_us=abc"}) {
        EXPECT_THROW(emu::setBars(barsText), std::invalid_argument) << barsText;
    }
}

// hid_write takes byte 0 as the report number and drops it when it is 0.
TEST_F(Emulator, ZeroReportNumberIsStrippedAndShortCommandsAreFlagged) {
    emu::setBars("serial=1");
    hid_device* handle = open(0);
    ASSERT_NE(handle, nullptr);

    // A well-formed command 11 with payload 42: all 33 bytes are reported written, and the bar
    // keeps 42 as its saved brightness.
    EXPECT_EQ(write(handle, command(11, {42})), 33);
    std::vector<unsigned char> bare(32, 0);  // setColor without the extra zero
    bare[1] = 0xAA;
    // Its leading zero is meant as the command byte but is taken as the report number and dropped,
    // so the bar sees 31 bytes starting with 0xAA.
    EXPECT_EQ(write(handle, bare), 32);
    std::vector<unsigned char> numbered(32, 0);  // a nonzero first byte travels
    numbered[0] = 12;
    // Byte 0 is 12, not zero, so all 32 bytes arrive and read as a complete command 12.
    EXPECT_EQ(write(handle, numbered), 32);

    const auto reports = emu::received(0);
    ASSERT_EQ(reports.size(), 3u);
    // The first report lost only its zero report number: 33 bytes were written and 32 received.
    EXPECT_EQ(reports[0].size(), 32u);
    EXPECT_EQ(reports[0][0], 11);
    EXPECT_EQ(reports[1].size(), 31u);
    EXPECT_EQ(reports[1][0], 0xAA);
    EXPECT_EQ(reports[2].size(), 32u);
    EXPECT_EQ(reports[2][0], 12);
    // Only the 31-byte report counts as malformed; the numbered one is a valid command 12.
    EXPECT_EQ(emu::malformed(0), 1u);
    EXPECT_EQ(emu::state(0).savedBrightness, 42);
    EXPECT_EQ(emu::state(0).color[0], 0) << "a malformed command must not be acted on";
}

TEST_F(Emulator, UnknownCodeIsFlagged) {
    emu::setBars("serial=1");
    hid_device* handle = open(0);
    ASSERT_NE(handle, nullptr);
    write(handle, command(13));
    EXPECT_EQ(emu::malformed(0), 1u);
}

// Answers carry the reply bytes; slots and the name outlive the handle.
TEST_F(Emulator, AnswersAndKeepsState) {
    // brightness=80 and active=9 preset what commands 12 and 5 answer further down.
    emu::setBars("serial=12345678 name=Desk brightness=80 active=9");
    hid_device* handle = open(0);
    ASSERT_NE(handle, nullptr);
    unsigned char answer[32];
    // Fills answer with 0xEE first so bytes left from an earlier answer can't pass for new ones,
    // then waits up to 100 ms for the reply.
    const auto ask = [&](std::vector<unsigned char> bytes) {
        std::memset(answer, 0xEE, sizeof answer);
        write(handle, std::move(bytes));
        return hid_read_timeout(handle, answer, sizeof answer, 100);
    };

    ASSERT_EQ(ask(command(10)), 32);
    EXPECT_EQ(answer[0], 10);
    // Command 10 answers with the serial 12345678 read as hex, least significant byte first, after
    // the echoed code.
    EXPECT_EQ(std::vector<unsigned char>(answer + 1, answer + 5),
              (std::vector<unsigned char>{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(answer[5], 0);

    // Command 6 stores 13 bytes into slot 75; the last one is what the state later shows as the
    // slot's holdFade.
    ASSERT_EQ(ask(command(6, {75, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xA3})), 32);
    hid_close(handle);
    // The handle was closed by hand, so it leaves the fixture's list to keep TearDown from closing
    // it again; the reopened handle is added by open().
    handles.clear();
    handle = open(0);
    ASSERT_NE(handle, nullptr);
    // Command 7 reads slot 75 back on a fresh handle, slot number first, so the slot lives in the
    // bar rather than the handle.
    ASSERT_EQ(ask(command(7, {75})), 32);
    EXPECT_EQ(answer[1], 75);
    EXPECT_EQ(std::vector<unsigned char>(answer + 2, answer + 15),
              (std::vector<unsigned char>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xA3}));
    ASSERT_EQ(ask(command(9)), 32);
    // The name comes back as a NUL-terminated string after the code byte.
    EXPECT_STREQ(reinterpret_cast<char*>(answer + 1), "Desk");
    ASSERT_EQ(ask(command(12)), 32);
    EXPECT_EQ(answer[1], 80);
    ASSERT_EQ(ask(command(5)), 32);
    EXPECT_EQ(answer[1], 9);
    EXPECT_EQ(emu::state(0).slots[75].holdFade, 0xA3);
}

TEST_F(Emulator, MissesTheFirstSerialRequestsOnly) {
    // miss_serial=2 leaves the first two serial requests unanswered, so those reads time out after
    // 20 ms and return 0.
    emu::setBars("serial=1 miss_serial=2");
    hid_device* handle = open(0);
    ASSERT_NE(handle, nullptr);
    unsigned char answer[32];
    const int expected[] = {0, 0, 32, 32};
    for (int result : expected) {
        write(handle, command(10));
        EXPECT_EQ(hid_read_timeout(handle, answer, sizeof answer, 20), result);
    }
    write(handle, command(12));  // other commands were never missed
    EXPECT_EQ(hid_read_timeout(handle, answer, sizeof answer, 20), 32);
}

// One fault setting with the expected result of each write and of the read after it; both vectors
// hold one entry per exchange.
struct FaultCase {
    const char* barsText;
    std::vector<int> writes;  // hid_write result of each exchange
    std::vector<int> reads;   // hid_read_timeout result after it
};

// Lets gtest name a failing case by its settings text.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.barsText;
}

// Reuses the fixture's open() and TearDown for each fault case.
class Faults : public Emulator, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Faults, ExchangesFollowTheFault) {
    emu::setBars(GetParam().barsText);
    hid_device* handle = open(0);
    ASSERT_NE(handle, nullptr);
    unsigned char answer[32];
    for (std::size_t i = 0; i < GetParam().writes.size(); ++i) {
        EXPECT_EQ(write(handle, command(12)), GetParam().writes[i]) << "exchange " << i;
        EXPECT_EQ(hid_read_timeout(handle, answer, sizeof answer, 20), GetParam().reads[i])
            << "exchange " << i;
    }
}

// silent answers nothing; silent_after=2 answers two exchanges; unplug_after=2 lets two exchanges
// through, then both calls return -1; with unplug_after=0 the very first write fails.
INSTANTIATE_TEST_SUITE_P(
    Emulator, Faults,
    ::testing::Values(FaultCase{"serial=1", {33, 33, 33}, {32, 32, 32}},
                      FaultCase{"silent", {33, 33}, {0, 0}},
                      FaultCase{"silent_after=2", {33, 33, 33}, {32, 32, 0}},
                      FaultCase{"unplug_after=2", {33, 33, -1, -1}, {32, 32, -1, -1}},
                      FaultCase{"unplug_after=0", {-1}, {-1}}));

// An unplugged bar still hands over the answer to its last exchange, then fails.
TEST_F(Emulator, UnpluggedBarDrainsItsAnswersFirst) {
    // With unplug_after=1 one exchange succeeds, and its answer stays readable.
    emu::setBars("serial=1 unplug_after=1");
    hid_device* handle = open(0);
    ASSERT_NE(handle, nullptr);
    unsigned char answer[32];
    EXPECT_EQ(write(handle, command(12)), 33);
    EXPECT_EQ(hid_read(handle, answer, sizeof answer), 32);
    EXPECT_EQ(hid_read(handle, answer, sizeof answer), -1);  // blocking read must not hang
}

TEST_F(Emulator, ReadTimeoutIsHonoured) {
    // A silent bar never answers, so the read must wait out the whole 60 ms and return 0.
    emu::setBars("silent");
    hid_device* handle = open(0);
    ASSERT_NE(handle, nullptr);
    unsigned char answer[32];
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(hid_read_timeout(handle, answer, sizeof answer, 60), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(60));
    // In non-blocking mode hid_read returns 0 at once instead of waiting.
    ASSERT_EQ(hid_set_nonblocking(handle, 1), 0);
    EXPECT_EQ(hid_read(handle, answer, sizeof answer), 0);
}

TEST_F(Emulator, ReportLatencyAppliesEachWay) {
    // report_us=20000 delays each report by 20 ms, so a command plus its answer take at least 40
    // ms.
    emu::setBars("serial=1 report_us=20000");
    hid_device* handle = open(0);
    ASSERT_NE(handle, nullptr);
    unsigned char answer[32];
    const auto begin = std::chrono::steady_clock::now();
    write(handle, command(12));
    ASSERT_EQ(hid_read(handle, answer, sizeof answer), 32);
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(40));
}

TEST_F(Emulator, UnreadAnswersAreCappedAndDroppedOnOpen) {
    emu::setBars("serial=1");
    hid_device* handle = open(0);
    ASSERT_NE(handle, nullptr);
    // Forty answers are queued without being read, and only 30 of them are kept.
    for (int i = 0; i < 40; ++i)
        write(handle, command(12));
    unsigned char answer[32];
    int queued = 0;
    // A zero timeout returns only answers already queued, so the loop stops at the first empty
    // read.
    while (hid_read_timeout(handle, answer, sizeof answer, 0) > 0)
        ++queued;
    EXPECT_EQ(queued, 30);

    // This answer is left unread; opening the bar again discards it, so the new handle finds
    // nothing.
    write(handle, command(12));
    hid_device* again = open(0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(hid_read_timeout(again, answer, sizeof answer, 0), 0);
}

}  // namespace
