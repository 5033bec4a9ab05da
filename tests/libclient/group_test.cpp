/*
 * Tests Group and Region against a RecordingClient that keeps each setColor call instead of
 * reaching a device. A Group keeps one DeviceColor per device name; a Region addresses a block of
 * bars and LEDs and takes packed RGB bytes in region order, while a Group takes whole DeviceColors
 * with one mask byte per device. The tests check the stored colours, which serials are sent and in
 * which order, the bounds check, painting after the device list has shrunk, and that a client
 * error leaves the paint lock free for the next call.
 */
#include "lumen/group.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "lumen/combiner.h"
#include "recording_client.h"

namespace lumen {
namespace {

using test::deviceNames;
using test::RecordingClient;

RGB rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return RGB{{r, g, b}};
}

// Compares the three channels one by one, so a mismatch in any of them fails.
bool sameColour(const RGB& a, const RGB& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Creating a group only sets up black entries at brightness 255; nothing reaches the client until
// something paints.
TEST(GroupCreate, BlackEntriesAndNothingSent) {
    RecordingClient client(deviceNames(3));
    Group group(client, client.names);
    ASSERT_EQ(group.devices, client.names);
    ASSERT_EQ(group.colors.size(), 3u);
    for (const DeviceColor& color : group.colors) {
        EXPECT_EQ(color.toString(), std::string(48, '0'));
        EXPECT_EQ(color.brightness, 255);
    }
    EXPECT_TRUE(client.calls.empty());
}

// size is the expected LED count, (lastDev - firstDev + 1) * (lastLed - firstLed + 1), e.g. bars
// 1-2 by LEDs 3-5 gives 2 * 3 = 6; it is read only when valid is true.
struct RegionBounds {
    unsigned int devices, firstDev, lastDev, firstLed, lastLed;
    bool valid;
    std::uint32_t size;
};

void PrintTo(const RegionBounds& b, std::ostream* os) {
    *os << b.devices << " bars, " << b.firstDev << "-" << b.lastDev << " x " << b.firstLed << "-"
        << b.lastLed;
}

class RegionCheck : public testing::TestWithParam<RegionBounds> {};

// Valid bounds must build and report their size; any other must throw "Region out of range" from
// the constructor.
TEST_P(RegionCheck, AcceptsOnlyBoundsInsideTheGroup) {
    const RegionBounds& b = GetParam();
    RecordingClient client(deviceNames(b.devices));
    Group group(client, client.names);
    if (b.valid) {
        const Region region(group, b.firstDev, b.lastDev, b.firstLed, b.lastLed);
        EXPECT_EQ(region.size(), b.size);
        return;
    }
    try {
        Region region(group, b.firstDev, b.lastDev, b.firstLed, b.lastLed);
        FAIL() << "accepted a region of size " << region.size();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Region out of range");
    }
}

// A group of zero bars refuses even 0-0 by 0-0, since no bar exists to address.
INSTANTIATE_TEST_SUITE_P(
    Bounds, RegionCheck,
    testing::Values(RegionBounds{1, 0, 0, 0, 7, true, 8}, RegionBounds{3, 1, 2, 3, 5, true, 6},
                    RegionBounds{3, 2, 2, 4, 4, true, 1},
                    // Beyond the group or the bar.
                    RegionBounds{1, 0, 1, 0, 7, false, 0}, RegionBounds{1, 0, 0, 0, 8, false, 0},
                    RegionBounds{0, 0, 0, 0, 0, false, 0},
                    // Reversed bounds would wrap the size around.
                    RegionBounds{3, 2, 1, 0, 7, false, 0}, RegionBounds{3, 0, 2, 5, 3, false, 0}));

// Every bar starts at 9,9,9, so any LED outside bars 1-2 by LEDs 3-5 that changes shows the region
// wrote past its edge; the region holds 6 LEDs, so 18 bytes.
TEST(RegionPaint, WritesRegionOrderAndSendsEachBarOnce) {
    RecordingClient client(deviceNames(4));
    Group group(client, client.names);
    for (DeviceColor& color : group.colors) {
        color.set(rgb(9, 9, 9));
    }
    Region region(group, 1, 2, 3, 5);
    unsigned char data[18];
    for (unsigned char i = 0; i < 18; ++i) {
        data[i] = static_cast<unsigned char>(100 + i);
    }
    region.setColor(data);

    // Index 4 of the region is position 2, LED 4: bytes 12 to 14.
    EXPECT_TRUE(sameColour(group.colors[2].colors[4], rgb(112, 113, 114)));
    for (unsigned int d = 0; d < 4; ++d) {
        for (unsigned int l = 0; l < 8; ++l) {
            const bool inside = d >= 1 && d <= 2 && l >= 3 && l <= 5;
            // Bar offset times the region's 3 LEDs per bar, plus the LED offset; it wraps for bars
            // and LEDs outside the region, but the conditional below reads data only when inside.
            const unsigned int index = (d - 1) * 3 + (l - 3);
            const RGB expected =
                inside ? rgb(data[3 * index], data[3 * index + 1], data[3 * index + 2])
                       : rgb(9, 9, 9);
            EXPECT_TRUE(sameColour(group.colors[d].colors[l], expected))
                << "position " << d << " LED " << l;
        }
    }
    // One call per bar the region touches, in bar order, each carrying that bar's full colour
    // including the LEDs the region left alone.
    ASSERT_EQ(client.calls.size(), 2u);
    EXPECT_EQ(client.calls[0].serial, "D1");
    EXPECT_EQ(client.calls[1].serial, "D2");
    EXPECT_EQ(client.calls[0].color.toString(), group.colors[1].toString());
    EXPECT_EQ(client.calls[1].color.toString(), group.colors[2].toString());
}

// Bit l of mask byte d selects LED l of device d: 0x81 picks LEDs 0 and 7, 0x00 picks none, so
// device 1 is not sent at all, and 0xff picks all eight.
TEST(GroupPaint, MaskSelectsLedsAndDevices) {
    RecordingClient client(deviceNames(3));
    Group group(client, client.names);
    std::vector<DeviceColor> data(3);
    for (DeviceColor& color : data) {
        color.set(rgb(1, 2, 3));
        color.brightness = 7;
    }
    Mask mask{};
    mask.mask[0] = 0x81;
    mask.mask[1] = 0x00;
    mask.mask[2] = 0xff;
    group.setColor(data, mask);

    for (unsigned int l = 0; l < 8; ++l) {
        EXPECT_EQ(sameColour(group.colors[0].colors[l], rgb(1, 2, 3)), l == 0 || l == 7) << l;
        EXPECT_TRUE(sameColour(group.colors[1].colors[l], rgb(0, 0, 0))) << l;
        EXPECT_TRUE(sameColour(group.colors[2].colors[l], rgb(1, 2, 3))) << l;
    }
    EXPECT_EQ(group.colors[0].brightness, 255) << "brightness is never copied";
    ASSERT_EQ(client.calls.size(), 2u);
    EXPECT_EQ(client.calls[0].serial, "D0");
    EXPECT_EQ(client.calls[1].serial, "D2");
}

// The daemon can shorten the device list after widgets were made for the longer one.
TEST(GroupPaint, ShrunkDeviceListIsNeverPaintedBeyond) {
    RecordingClient client(deviceNames(3));
    Group group(client, client.names);
    // The region is built while the group still has three bars, so its bounds cover two bars that
    // are about to vanish.
    Region region(group, 0, 2, 0, 7);
    {
        // Both vectors are cut to one entry under paintMutex so they change together and stay the
        // same length.
        std::lock_guard<std::mutex> lock(group.paintMutex());
        group.devices.resize(1);
        group.colors.resize(1);
    }
    std::vector<unsigned char> data(3 * region.size(), 0x42);
    region.setColor(data.data());
    // "f" is one digit, so each colour is grey f0 on every channel.
    std::vector<DeviceColor> colors(3, DeviceColor("f", 255));
    Mask all{};
    std::fill(std::begin(all.mask), std::end(all.mask), 0xff);
    group.setColor(colors, all);

    // One call from the region and one from the group, both for D0; nothing is sent for the two
    // dropped bars and no entry is added back.
    ASSERT_EQ(client.calls.size(), 2u);
    EXPECT_EQ(client.calls[0].serial, "D0");
    EXPECT_EQ(client.calls[1].serial, "D0");
    EXPECT_EQ(group.colors.size(), 1u);
}

// Throws for one serial before recording, so calls hold only the sends that succeeded.
struct FailingClient : RecordingClient {
    using RecordingClient::RecordingClient;
    void setColor(const std::string& serial, const DeviceColor& color) override {
        if (serial == failOn) {
            throw std::runtime_error("No such device");
        }
        RecordingClient::setColor(serial, color);
    }
    std::string failOn;
};

// Painting goes bar by bar, writing the colours first and then sending: D0 is written and sent, D1
// is written but its send throws, and D2 is never reached.
TEST(RegionPaint, ClientErrorStopsAtTheFailingBarAndReleasesTheLock) {
    FailingClient client(deviceNames(3));
    client.failOn = "D1";
    Group group(client, client.names);
    Region region(group, 0, 2, 0, 7);
    std::vector<unsigned char> data(3 * region.size(), 0x42);
    EXPECT_THROW(region.setColor(data.data()), std::runtime_error);
    EXPECT_EQ(group.colors[0].colors[0].r, 0x42);
    EXPECT_EQ(group.colors[1].colors[0].r, 0x42) << "the failing bar's colours stay";
    EXPECT_EQ(group.colors[2].colors[0].r, 0) << "bars after the failing one are not updated";
    ASSERT_EQ(client.calls.size(), 1u);

    // A second paint must not hang on a lock left behind by the error.
    client.failOn.clear();
    // With failOn cleared all three bars go out, so the one earlier call plus three gives 4.
    region.setColor(data.data());
    EXPECT_EQ(client.calls.size(), 4u);
}

// The line is written even when the mask selects nothing, and it carries the count 2; debugOn must
// follow whether DEBUG is set in the environment.
TEST(GroupDebug, WritesTheSetLineOnlyWithDebugOn) {
    RecordingClient client(deviceNames(2));
    Group group(client, client.names);
    Mask none{};
    testing::internal::CaptureStderr();
    group.setColor(std::vector<DeviceColor>(2), none);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, debugOn ? "Group::set 2\n" : "");
    EXPECT_EQ(debugOn, std::getenv("DEBUG") != nullptr);
}

}  // namespace
}  // namespace lumen
