// DISABLE_READ is read once at start, so this suite runs in its own process with the
// variable present and empty.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bar_fixture.h"
#include "lumen-lib/protocol.h"

namespace {

TEST(DisableRead, SetEvenWhenEmpty) {
    ASSERT_STREQ(std::getenv("DISABLE_READ"), "");
    EXPECT_TRUE(DISABLE_READ);
}

struct WaitCase {
    const char* name;
    std::function<void(hid_device*)> operation;
    bool waits;
};

void PrintTo(const WaitCase& c, std::ostream* out) {
    *out << c.name;
}

class DisableReadWait : public BarTest, public ::testing::WithParamInterface<WaitCase> {};

// On a bar that never answers, only the operations that still wait take the whole bound.
TEST_P(DisableReadWait, OnlyStartStopAndSetColorSkipTheAnswer) {
    openBar("serial=1 silent");
    const long ms = elapsedMs([&] { GetParam().operation(handle); });
    if (GetParam().waits) {
        EXPECT_GE(ms, 900);
    } else {
        EXPECT_LT(ms, 100);
    }
    EXPECT_EQ(emu::received(0).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Device, DisableReadWait,
    ::testing::Values(WaitCase{"setColor",
                               [](hid_device* h) {
                                   unsigned char black[24] = {};
                                   setColor(h, black, 100);
                               },
                               false},
                      WaitCase{"start", start, false}, WaitCase{"stop", stop, false},
                      WaitCase{"setName",
                               [](hid_device* h) {
                                   char name[] = "Desk";
                                   setName(h, name);
                               },
                               true},
                      WaitCase{"setBrightness", [](hid_device* h) { setBrightness(h, 5); }, true},
                      WaitCase{"setActiveSlots", [](hid_device* h) { setActiveSlots(h, 5); },
                               true}),
    [](const auto& info) { return std::string(info.param.name); });

// An answer the bar sends anyway stays queued for the next read on the handle.
TEST_F(BarTest, UnreadAnswerStaysQueued) {
    openBar("serial=1");
    unsigned char white[24];
    std::fill(std::begin(white), std::end(white), 0xFF);
    setColor(handle, white, 100);
    unsigned char answer[32] = {};
    EXPECT_EQ(hid_read_timeout(handle, answer, sizeof answer, 0), 32);
    EXPECT_EQ(answer[0], 0);
    EXPECT_EQ(hid_read_timeout(handle, answer, sizeof answer, 0), 0);
    EXPECT_EQ(emu::state(0).color[5], 0xFF);
}

}  // namespace
