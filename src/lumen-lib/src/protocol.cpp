// The bar's commands, one operation each.
#include "lumen-lib/protocol.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "exchange.h"

using namespace lumen_lib;

// Read once at start-up; any value counts as set, so the variable only has to be present.
const bool DISABLE_READ = std::getenv("DISABLE_READ") != nullptr;

namespace {

constexpr std::size_t kNameSize = 26;
constexpr unsigned char kSlotCount = 76;

// Sends a command that carries no payload; returns the answer's byte 1.
unsigned char queryByte(hid_device* handle, Code code) {
    // The answer overwrites cmd in place; if the wait runs out unanswered, byte 1 is still the
    // request's zero, so 0 is returned.
    unsigned char cmd[kReportSize] = {};
    cmd[0] = code;
    query(handle, cmd);
    return cmd[1];
}

// start, stop and setColor leave the answer unread when DISABLE_READ is set.
void commandMaybeUnread(hid_device* handle, const unsigned char* cmd) {
    sendReport(handle, cmd);
    // Without the read, each call waits until a report arrives or kAnswerBoundMs pass.
    if (!DISABLE_READ)
        readData(handle);
}

void playbackCommand(hid_device* handle, Code code) {
    unsigned char cmd[kReportSize] = {};
    cmd[0] = code;
    commandMaybeUnread(handle, cmd);
}

}  // namespace

char* getSerial(hid_device* handle) {
    // Eight hex digits plus a zero terminator; the caller frees it with delete[].
    char* serial = new char[9]();
    unsigned char cmd[kReportSize] = {};
    cmd[0] = kGetSerial;
    // The one wait without a bound: the request is sent again every 50 ms until answered.
    std::uint8_t count = 0;
    // hid_read_timeout gives -1 on error, which the uint8_t cast turns into 255, so an error also
    // ends the loop; only 0 repeats it.
    do {
        sendReport(handle, cmd);
        count = static_cast<std::uint8_t>(hid_read_timeout(handle, cmd, kReportSize, 50));
    } while (count == 0);
    // Bytes 1 to 4 are written last to first, with byte 1 as the final two digits: bytes 78 56 34
    // 12 give "12345678".
    for (int k = 1; k <= 4; ++k) {
        serial[8 - 2 * k] = hexDigit(cmd[k] >> 4);
        serial[9 - 2 * k] = hexDigit(cmd[k]);
    }
    return serial;
}

char* getName(hid_device* handle) {
    char* name = new char[kNameSize + 1];
    unsigned char cmd[kReportSize] = {};
    cmd[0] = kGetName;
    query(handle, cmd);
    std::memcpy(name, cmd + 1, kNameSize);
    // The terminator is set even when all 26 bytes are non-zero; a shorter name ends at its first
    // zero byte.
    name[kNameSize] = '\0';
    return name;
}

void setName(hid_device* handle, char* name) {
    unsigned char cmd[kReportSize] = {};
    cmd[0] = kSetName;
    // The cap of 26 applies before control characters are dropped, so a name containing tabs sends
    // fewer bytes; unused bytes stay zero.
    const std::size_t length = std::min(std::strlen(name), kNameSize);
    std::size_t next = 1;
    for (std::size_t i = 0; i < length; ++i) {
        const auto ch = static_cast<unsigned char>(name[i]);
        if (ch >= 0x20)
            cmd[next++] = ch;  // control characters are dropped
    }
    command(handle, cmd);
}

unsigned char getBrightness(hid_device* handle) {
    return queryByte(handle, kGetBrightness);
}

// Clamps to 1..100: 150 gives 100, while 0 and -5 give 1, never 0.
unsigned char makeBrightness(int brightness) {
    if (brightness > 100)
        return 100;
    if (brightness <= 0)
        return 1;
    return static_cast<unsigned char>(brightness);
}

void setBrightness(hid_device* handle, unsigned char brightness) {
    unsigned char cmd[kReportSize] = {};
    cmd[0] = kSetBrightness;
    cmd[1] = brightness;
    command(handle, cmd);
}

void start(hid_device* handle) {
    playbackCommand(handle, kStart);
}

void stop(hid_device* handle) {
    playbackCommand(handle, kStop);
}

char* getColor(hid_device* handle) {
    // The 24 answer bytes become 48 hex digits plus the terminator; the caller frees it with
    // delete[].
    char* color = new char[49]();
    unsigned char cmd[kReportSize] = {};
    cmd[0] = kGetColor;
    query(handle, cmd);
    for (int k = 0; k < 24; ++k) {
        color[2 * k] = hexDigit(cmd[k + 1] >> 4);
        color[2 * k + 1] = hexDigit(cmd[k + 1]);
    }
    return color;
}

void setColor(hid_device* handle, unsigned char* color, unsigned char brightness) {
    unsigned char cmd[kReportSize] = {};
    cmd[0] = kSetColor;
    // `color` must hold at least 24 bytes; the brightness follows them in byte 25.
    std::memcpy(cmd + 1, color, 24);
    cmd[25] = brightness;
    commandMaybeUnread(handle, cmd);
}

unsigned char getActiveSlots(hid_device* handle) {
    return queryByte(handle, kGetActiveSlots);
}

void setActiveSlots(hid_device* handle, unsigned char slots) {
    unsigned char cmd[kReportSize] = {};
    cmd[0] = kSetActiveSlots;
    // Clamped to 1..kSlotCount: 0 becomes 1 and 200 becomes 76.
    cmd[1] = slots > kSlotCount ? kSlotCount : (slots == 0 ? 1 : slots);
    command(handle, cmd);
}

void delay(unsigned int ms) {
    // The product is taken in 64 bits, so even the largest ms cannot overflow.
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<std::uint64_t>(ms) * 1000));
}

void start_comm(hid_device* handle) {
    // Blocks until the bar answers, because getSerial retries without a bound; the serial itself
    // is discarded.
    delete[] getSerial(handle);
}
