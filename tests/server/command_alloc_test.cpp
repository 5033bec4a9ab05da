// Commands that run often allocate nothing once their buffers have grown.
#include <gtest/gtest.h>
#include <lumen/group.h>

#include <string>

#include "allocation_counter.h"
#include "clients.h"
#include "interpreter.h"
#include "service.h"

namespace lumend {
namespace {

long allocationsOf(const char* line, std::string& reply) {
    return heap::allocationsDuring([&] {
        for (int i = 0; i < 50; ++i) {
            reply.clear();
            processCommand(line, reply);
        }
    });
}

TEST(CommandAllocations, NoneOnceWarm) {
    NullClient client;
    client._devices = {"0", "1", "2", "3", "4"};
    lumen::Group group(client, client._devices);
    lumenGroup = &group;
    std::string reply;
    processCommand("wcreate d Digit 0 0 0 0 0", reply);
    // Messages on standard error go through a reused buffer too.
    testing::internal::CaptureStderr();
    for (const char* line : {"wset d 7", "devices", "stop 0 nobar", "wfoo d", "wset x 1"}) {
        allocationsOf(line, reply);  // grows the reused buffers
        EXPECT_EQ(allocationsOf(line, reply), 0) << line;
    }
    testing::internal::GetCapturedStderr();
    lumenGroup = nullptr;
}

}  // namespace
}  // namespace lumend
