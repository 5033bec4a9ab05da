// A feeder that cannot reach the daemon, or loses it, says so on one line and ends.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "feeders.h"

namespace lumend {
namespace {

// A loopback listening socket on a port the system chose.
struct Listener {
    Listener() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(fd, reinterpret_cast<sockaddr*>(&address), size);
        listen(fd, 1);
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~Listener() { close(fd); }
    int fd;
    int port;
};

TEST(FeederErrors, NoDaemonToConnectTo) {
    int port;
    {
        Listener gone;  // a port that nobody listens on any more
        port = gone.port;
    }
    testing::internal::CaptureStderr();
    processFiles(port, {"/nonexistent"});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "file feeder: cannot connect to the daemon: Connection refused\n");
}

TEST(FeederErrors, DaemonThatDropsTheConnectionEndsTheFileFeeder) {
    const std::string path = "/tmp/lumend-feeder-errors-" + std::to_string(getpid());
    std::ofstream(path) << std::string(8 * 1024 * 1024, 'x');
    Listener daemon;
    testing::internal::CaptureStderr();
    std::thread feeder(processFiles, daemon.port, std::vector<std::string>{path});
    const int accepted = accept(daemon.fd, nullptr, nullptr);
    const linger reset{1, 0};
    setsockopt(accepted, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(accepted);
    feeder.join();
    const std::string err = testing::internal::GetCapturedStderr();
    std::remove(path.c_str());
    EXPECT_TRUE(err == "file feeder: write failed: Connection reset by peer\n" ||
                err == "file feeder: write failed: Broken pipe\n")
        << err;
}

}  // namespace
}  // namespace lumend
