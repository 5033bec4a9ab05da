// Sending a command report and waiting for the bar's answer.
#pragma once

#include <hidapi/hidapi.h>

#include <cstddef>

namespace lumen_lib {

inline constexpr std::size_t kReportSize = 32;

// The command codes of the bar.
enum Code : unsigned char {
    kSetColor = 0,
    kGetColor = 1,
    kStart = 2,
    kStop = 3,
    kSetActiveSlots = 4,
    kGetActiveSlots = 5,
    kWriteSlot = 6,
    kReadSlot = 7,
    kSetName = 8,
    kGetName = 9,
    kGetSerial = 10,
    kSetBrightness = 11,
    kGetBrightness = 12,
};

// Longest time any answer is waited for, apart from the serial request's retry.
inline constexpr int kAnswerBoundMs = 1000;

// Writes the 32 bytes of `cmd` so that all of them, code included, reach the bar.
void sendReport(hid_device* handle, const unsigned char* cmd);
// Waits (bounded) for one answer, read into `cmd`, pausing 1 ms after every read.
void readLoop(hid_device* handle, unsigned char* cmd);
// sendReport, then readLoop: the exchange of every getter.
void query(hid_device* handle, unsigned char* cmd);
// sendReport, then readData: the exchange of every setter.
void command(hid_device* handle, const unsigned char* cmd);

char hexDigit(unsigned value);

}  // namespace lumen_lib
