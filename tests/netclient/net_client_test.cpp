// NetClient against a running daemon: the device list it reads, the lines it sends, and a
// group painting emulated bars through it.
#include <gtest/gtest.h>
#include <lumen/lumen.h>

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include "daemon_process.h"

namespace lumend::test {
namespace {

// 48 zeros are eight LEDs of six hex digits each, all black.
const std::string zeros48(48, '0');

// The serials become the device names the client lists, as the second-connect test shows.
constexpr const char* twoBars =
    "serial=A0000001 path=0001:0001:00; serial=B0000002 path=0001:0002:00";

// The colour reports (code 0) that the bar at `path` has received.
std::vector<std::string> colorReports(Daemon& daemon, std::string_view path) {
    std::vector<std::string> got;
    for (std::string& report : daemon.reports(path)) {
        // Only reports beginning with "00" are kept, which are the colour reports. Reports with
        // other codes are dropped.
        if (report.starts_with("00"))
            got.push_back(std::move(report));
    }
    return got;
}

// Waits until the bar at `path` has received `count` colour reports.
std::vector<std::string> awaitReports(Daemon& daemon, std::string_view path, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::vector<std::string> got = colorReports(daemon, path);
    // The wait returns as soon as `count` reports are there, or at the deadline with fewer.
    // Callers compare the whole vector, so a shortfall shows up in the failure.
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
        got = colorReports(daemon, path);
    }
    return got;
}

// `fakeDevices` goes to -f, `devices` is the list the client should end with, and `messages` is
// the exact text connect writes to standard error.
struct ListCase {
    const char* name;
    int fakeDevices;
    std::vector<std::string> devices;
    std::string messages;
};

class NetClientList : public testing::TestWithParam<ListCase> {};

TEST_P(NetClientList, ReadsTheDeviceListAndReportsEachName) {
    const ListCase& c = GetParam();
    Daemon daemon({.args = {"-n", "-f", std::to_string(c.fakeDevices)}});
    lumen::NetClient client;
    // A client that has not connected lists no devices.
    EXPECT_TRUE(client.devices().empty());

    testing::internal::CaptureStderr();
    client.connect("127.0.0.1", std::to_string(daemon.port()));
    // Each device name is printed as "got '<name>" and the list ends with "finished", so zero
    // devices gives just "finished".
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
    EXPECT_EQ(client.devices(), c.devices);
}

INSTANTIATE_TEST_SUITE_P(
    Daemons, NetClientList,
    testing::Values(
        ListCase{"ThreeFakeDevices", 3, {"0", "1", "2"}, "got '0\ngot '1\ngot '2\nfinished\n"},
        ListCase{"NoDevices", 0, {}, "finished\n"}),
    [](const testing::TestParamInfo<ListCase>& info) { return info.param.name; });

TEST(NetClient, ASecondConnectListsTheNamesAgain) {
    Daemon daemon({.args = {"-n"}, .bars = twoBars});
    lumen::NetClient client;
    const std::string port = std::to_string(daemon.port());
    testing::internal::CaptureStderr();
    client.connect("localhost", port);
    client.connect("127.0.0.1", port);
    testing::internal::GetCapturedStderr();
    // A second connect appends to the list instead of replacing it, so each name appears twice.
    EXPECT_EQ(client.devices(),
              (std::vector<std::string>{"A0000001", "B0000002", "A0000001", "B0000002"}));
}

TEST(NetClient, SetColorAlwaysSendsBrightness255) {
    Daemon daemon({.args = {"-n"}, .bars = twoBars, .reportLog = true});
    lumen::NetClient client;
    testing::internal::CaptureStderr();
    client.connect("127.0.0.1", std::to_string(daemon.port()));
    // The captured connect messages are discarded; reading them only ends the capture.
    testing::internal::GetCapturedStderr();

    // The brightness of 10 given here is not what arrives. Both reports below carry 255.
    lumen::DeviceColor red("ff0000", 10);
    client.setColor("B0000002", red);
    // A default DeviceColor paints all eight LEDs black, as the 48 zeros show.
    client.setColor("B0000002", lumen::DeviceColor());
    const std::vector<std::string> got = awaitReports(daemon, "0001:0002:00", 2);
    std::string redLeds;
    for (int i = 0; i < 8; ++i)
        redLeds += "ff0000";
    EXPECT_EQ(got,
              (std::vector<std::string>{colorReport(redLeds, 255), colorReport(zeros48, 255)}));
    // The other bar received nothing, because setColor reaches only the device it names.
    EXPECT_TRUE(colorReports(daemon, "0001:0001:00").empty());
    EXPECT_TRUE(daemon.waitForStderr(redLeds + "\n"));
}

TEST(NetClient, AGroupPaintsARegionOfEmulatedBars) {
    Daemon daemon({.args = {"-n"}, .bars = twoBars, .reportLog = true});
    lumen::NetClient client;
    testing::internal::CaptureStderr();
    client.connect("127.0.0.1", std::to_string(daemon.port()));
    testing::internal::GetCapturedStderr();

    lumen::Group group(client, client.devices());
    lumen::Region region(group, 0, 1, 6, 7);  // LEDs 6 and 7 of both bars
    // The bytes are consumed as three per LED, in order. Bar 0 gets 1–6 on LEDs 6 and 7, and bar 1
    // gets 7–12.
    const unsigned char leds[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    region.setColor(leds);

    // 36 zeros cover the six unpainted LEDs 0–5 that come before the region.
    const std::string black36(36, '0');
    EXPECT_EQ(awaitReports(daemon, "0001:0001:00", 1),
              std::vector<std::string>{colorReport(black36 + "010203040506", 255)});
    EXPECT_EQ(awaitReports(daemon, "0001:0002:00", 1),
              std::vector<std::string>{colorReport(black36 + "0708090a0b0c", 255)});
}

TEST(NetClient, ErrorsAreSystemErrors) {
    lumen::NetClient unconnected;
    // Using a client that never connected throws a system_error instead of doing nothing.
    EXPECT_THROW(unconnected.setColor("A", lumen::DeviceColor()), boost::system::system_error);

    int closedPort = 0;
    {
        Daemon daemon({.args = {"-n", "-f", "1"}});
        closedPort = daemon.port();
        daemon.signal(SIGTERM);
        ASSERT_EQ(daemon.waitExit(), 0);
    }
    lumen::NetClient client;
    try {
        client.connect("127.0.0.1", std::to_string(closedPort));
        FAIL() << "connected to a port where nothing listens";
    } catch (const boost::system::system_error& e) {
        EXPECT_EQ(e.code(), boost::asio::error::connection_refused);
    }
}

}  // namespace
}  // namespace lumend::test
