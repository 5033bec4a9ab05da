// Exchanges with one bar are serialised between the command thread and animation threads.
#include <gtest/gtest.h>
#include <lumen-emulator/emulator.h>
#include <lumen/device_color.h>
#include <lumen/group.h>

#include <chrono>
#include <string>
#include <thread>

#include "clients.h"
#include "interpreter.h"
#include "registry.h"
#include "service.h"

namespace lumend {
namespace {

using namespace std::chrono_literals;
namespace emu = lumen::emulator;

// One emulated bar in the registry and the group of all devices over it.
class OneBar : public ::testing::Test {
  protected:
    // One emulated bar with serial 1 is registered. The group over the client's devices is
    // assigned to lumenGroup, and bar 0's received log is cleared so that each test sees only its
    // own reports.
    void SetUp() override {
        emu::setBars("serial=1");
        refreshDevices();
        ASSERT_EQ(handles.size(), 1u);
        group = std::make_unique<lumen::Group>(client, client.devices());
        lumenGroup = group.get();
        emu::clearReceived(0);
    }
    void TearDown() override {
        close();
        lumenGroup = nullptr;
    }

    ServerClient client;
    std::unique_ptr<lumen::Group> group;
};

// While the test thread holds the bar's lock, both a paint and a color command must wait. Once it
// is released, both reach the bar whole.
TEST_F(OneBar, PaintingAndColourCommandsWaitForTheBarsLock) {
    const Device& bar = handles.begin()->second;
    std::thread painter, commander;
    {
        std::lock_guard<std::mutex> held(*bar.lock);
        painter =
            std::thread([this] { client.setColor("00000001", lumen::DeviceColor("f00", 1)); });
        commander = std::thread([] {
            std::string reply;
            processCommand("color 0f0 7 00000001", reply);
        });
        std::this_thread::sleep_for(50ms);
        // An empty log after 50ms shows that both threads are waiting on the lock.
        EXPECT_TRUE(emu::received(0).empty());
    }
    painter.join();
    commander.join();
    EXPECT_EQ(emu::received(0).size(), 2u);
    EXPECT_EQ(emu::malformed(0), 0u);
}

TEST_F(OneBar, ConcurrentPaintingAndCommandsEachCompleteWhole) {
    constexpr int rounds = 200;
    std::thread painter([this] {
        const lumen::DeviceColor red("f00", 0);
        for (int i = 0; i < rounds; ++i) {
            client.setColor("00000001", red);
        }
    });
    std::string reply;
    for (int i = 0; i < rounds; ++i) {
        // Odd rounds send color and even rounds send stop: 100 of each, next to 200 paints, 400
        // reports in all.
        processCommand(i % 2 ? "color 00f 20 0" : "stop 00000001", reply);
    }
    painter.join();
    const auto reports = emu::received(0);
    ASSERT_EQ(reports.size(), 2u * rounds);
    EXPECT_EQ(emu::malformed(0), 0u);
    // Painting always uses full brightness; commands keep theirs.
    int painted = 0;
    for (const auto& report : reports) {
        // A paint of red is the only report whose first colour byte is 0xf0: "00f" starts with a
        // zero byte, and stop has code 3 in byte 0. Byte 25 is the brightness.
        if (report[0] == 0 && report[1] == 0xf0) {
            EXPECT_EQ(report[25], 255);
            ++painted;
        }
    }
    EXPECT_EQ(painted, rounds);
}

TEST_F(OneBar, PaintingAnUnknownNameFails) {
    EXPECT_THROW(
        {
            try {
                // An unknown name throws "No such device" and sends nothing.
                client.setColor("00000002", lumen::DeviceColor());
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "No such device");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_TRUE(emu::received(0).empty());
}

}  // namespace
}  // namespace lumend
