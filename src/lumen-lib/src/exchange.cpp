#include "exchange.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>

#include "lumen-lib/protocol.h"

namespace lumen_lib {
namespace {

using Clock = std::chrono::steady_clock;

// Per thread, as every exchange on a handle runs on the thread that asked for it.
thread_local bool writeFailed = false;

// Milliseconds left before `deadline`; 0 once it has passed.
int remainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

void sendReport(hid_device* handle, const unsigned char* cmd) {
    // hidapi takes byte 0 as the report number and drops it when it is 0; the extra
    // leading zero makes all 32 command bytes reach the bar, setColor's code 0 included.
    unsigned char report[kReportSize + 1];
    report[0] = 0;
    std::memcpy(report + 1, cmd, kReportSize);
    if (hid_write(handle, report, sizeof report) < 0)
        writeFailed = true;
}

void readLoop(hid_device* handle, unsigned char* cmd) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerBoundMs);
    std::uint8_t count = 0;
    do {
        const int left = remainingMs(deadline);
        if (left == 0)
            return;  // no answer in time: ends as after a failed read
        count = static_cast<std::uint8_t>(hid_read_timeout(handle, cmd, kReportSize, left));
        delay(1);
    } while (count == 0);
}

void query(hid_device* handle, unsigned char* cmd) {
    sendReport(handle, cmd);
    readLoop(handle, cmd);
}

void command(hid_device* handle, const unsigned char* cmd) {
    sendReport(handle, cmd);
    readData(handle);
}

char hexDigit(unsigned value) {
    return "0123456789ABCDEF"[value & 0x0F];
}

}  // namespace lumen_lib

bool takeWriteFailure() {
    return std::exchange(lumen_lib::writeFailed, false);
}

void readData(hid_device* handle) {
    using namespace lumen_lib;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kAnswerBoundMs);
    unsigned char buffer[kReportSize] = {};
    for (;;) {
        const int left = remainingMs(deadline);
        if (left == 0)
            return;
        const auto count =
            static_cast<std::uint8_t>(hid_read_timeout(handle, buffer, kReportSize, left));
        if (count != 0)
            return;
        delay(1);
    }
}
