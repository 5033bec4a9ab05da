// Commands that run often allocate nothing once their buffers have grown.
#include <gtest/gtest.h>
#include <lumen/group.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "clients.h"
#include "interpreter.h"
#include "service.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
    if (counting) {
        ++allocations;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

// The replaced new takes its memory from malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

namespace lumend {
namespace {

long allocationsOf(const char* line, std::string& reply) {
    allocations = 0;
    counting = true;
    for (int i = 0; i < 50; ++i) {
        reply.clear();
        processCommand(line, reply);
    }
    counting = false;
    return allocations;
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
