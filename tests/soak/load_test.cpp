// Many clients at once while widgets animate as fast as they can: every reply whole and
// correct, and the daemon's memory flat.
#include <gtest/gtest.h>

#include <barrier>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "daemon_process.h"
#include "process_stats.h"

namespace lumend::test {
namespace {

constexpr int fakeBars = 40;
constexpr int widgetCount = 8;  // Digits on bars 0-4, 5-9, ..., 35-39
constexpr int clientCount = 50;
constexpr int commandsPerClient = 10000;
constexpr int batch = 100;  // lines a client sends before reading their replies

const std::string widgetKinds =
    "Digit (firstDev firstLed rotate swapx swapy) One digit from 0 to 9\n"
    "Unary (firstDev lastDev firstLed lastLed) Simple unary counter\n\n";
const std::string animations =
    "Color (LAYER COLOR...)Just set a color\n"
    "Propagate (pattern=MODEL target=LAYER dir=x,y pos=x,y) propagation\n"
    "Wave (model=MODOEL target=LAYER) A nice wave\n\n";

std::string deviceList() {
    std::string text;
    for (int i = 0; i < fakeBars; ++i) {
        text += std::to_string(i) + "\n";
    }
    return text + "\n";
}

// A dump: one line of 48 lowercase hex digits per bar, then the empty line.
bool isDump(const std::string& reply) {
    if (reply.size() != fakeBars * 49 + 1 || reply.back() != '\n') {
        return false;
    }
    for (int bar = 0; bar < fakeBars; ++bar) {
        const std::string line = reply.substr(bar * 49, 49);
        if (line.back() != '\n' ||
            line.find_first_not_of("0123456789abcdef") != std::string::size_type(48)) {
            return false;
        }
    }
    return true;
}

enum class Expect { nothing, devices, dump, widgetKinds, animations };

struct Command {
    std::string line;
    Expect reply;
};

// Ten commands of every kind a client sends; `client` varies the widget and the colours.
std::vector<Command> mix(int client) {
    const std::string widget = "w" + std::to_string(client % widgetCount);
    const std::string bar = std::to_string(client % fakeBars);
    return {
        {"devices", Expect::devices},
        {"wset " + widget + " " + std::to_string(client % 10), Expect::nothing},
        {"color ff" + std::to_string(10 + client) + "00 200 " + bar, Expect::nothing},
        {"dump", Expect::dump},
        {"wlist", Expect::widgetKinds},
        {"stop " + bar, Expect::nothing},
        {"wanim " + widget + " Color 0 1 00ff00", Expect::nothing},
        {"anims", Expect::animations},
        {"no such command", Expect::nothing},
        {"wset nobody 3", Expect::nothing},
    };
}

// Runs one client; returns the first wrong reply, or an empty text. Halfway through it waits
// at `halfway` for the others.
std::string runClient(int port, int client, std::barrier<std::function<void()>>& halfway) {
    Connection connection(port);
    const std::vector<Command> commands = mix(client);
    const std::string devices = deviceList();
    std::string text;
    for (int sent = 0; sent < commandsPerClient; sent += batch) {
        if (sent == commandsPerClient / 2) {
            halfway.arrive_and_wait();
        }
        text.clear();
        for (int i = sent; i < sent + batch; ++i) {
            text += commands[i % commands.size()].line + "\n";
        }
        if (!connection.send(text)) {
            return "connection lost after " + std::to_string(sent) + " commands";
        }
        for (int i = sent; i < sent + batch; ++i) {
            const Command& c = commands[i % commands.size()];
            if (c.reply == Expect::nothing) {
                continue;
            }
            const std::string reply = connection.reply(std::chrono::seconds(60));
            const bool right = c.reply == Expect::devices       ? reply == devices
                               : c.reply == Expect::dump        ? isDump(reply)
                               : c.reply == Expect::widgetKinds ? reply == widgetKinds
                                                                : reply == animations;
            if (!right) {
                return "command " + std::to_string(i) + " (" + c.line + ") got: " + reply;
            }
        }
    }
    // Every reply was taken: nothing more may arrive.
    const std::string extra = connection.received(std::chrono::milliseconds(50));
    return extra.empty() ? "" : "unexpected bytes after the last reply: " + extra;
}

TEST(Soak, FiftyClientsWhileEightWidgetsAnimateAtFullSpeed) {
    Daemon daemon({.args = {"-n", "-f", std::to_string(fakeBars)}});
    const int port = daemon.port();
    ASSERT_GT(port, 0);
    {
        Connection setup(port);
        std::string lines;
        for (int w = 0; w < widgetCount; ++w) {
            const std::string id = "w" + std::to_string(w);
            lines += "wcreate " + id + " Digit " + std::to_string(5 * w) + " 0 0 0 0\n";
            // Started at some frequency, then at 0: the thread repaints without pausing.
            lines += "wanim " + id + " Wave 1 model=revRGB\nwfreq " + id + " 0\n";
        }
        ASSERT_TRUE(setup.send(lines));
        ASSERT_EQ(setup.ask("devices"), deviceList());
    }
    const pid_t pid = daemonPid();
    ASSERT_GT(pid, 0);

    // The first half settles the daemon's buffers; the memory measured then must stay.
    std::size_t settled = 0;
    std::barrier<std::function<void()>> halfway(clientCount, [&] { settled = residentKiB(pid); });
    std::vector<std::string> failures(clientCount);
    std::vector<std::thread> threads;
    for (int c = 0; c < clientCount; ++c) {
        threads.emplace_back([&, c] {
            failures[c] = runClient(port, c, halfway);
            if (!failures[c].empty()) {
                halfway.arrive_and_drop();  // after a failure the others still go on
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    const std::size_t after = residentKiB(pid);

    for (int c = 0; c < clientCount; ++c) {
        EXPECT_EQ(failures[c], "") << "client " << c;
    }
    EXPECT_EQ(daemon.waitExit(std::chrono::milliseconds(0)), std::nullopt) << "the daemon died";
    // The sanitizers' allocator keeps up to 256 MiB of freed memory in quarantine; there the
    // leak checker at exit stands in for the tight bound.
    const std::size_t allowedGrowthKiB = sanitizedBuild() ? 384 * 1024 : 1024;
    EXPECT_LE(after, settled + allowedGrowthKiB) << "resident KiB " << settled << " -> " << after;
    daemon.signal(SIGTERM);
    EXPECT_EQ(daemon.waitExit(), 0) << daemon.stderrText().substr(0, 2000);
}

}  // namespace
}  // namespace lumend::test
