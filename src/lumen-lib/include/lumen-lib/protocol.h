// The bar's HID command set: one 32-byte report per command, code in byte 0.
// Functions take an open handle, never throw and clamp out-of-range arguments.
// Every returned buffer is newly allocated with new[] and belongs to the caller.
#pragma once

#include <hidapi/hidapi.h>

#include <atomic>
#include <cstdint>

// True when DISABLE_READ is present in the environment at start (an empty value counts).
extern const bool DISABLE_READ;

// Weighted count of busy live streams; see stream.h.
extern std::atomic<std::uint8_t> running_threads;

char* getSerial(hid_device* handle);
char* getName(hid_device* handle);
void setName(hid_device* handle, char* name);
unsigned char getBrightness(hid_device* handle);
unsigned char makeBrightness(int brightness);
void setBrightness(hid_device* handle, unsigned char brightness);
void start(hid_device* handle);
void stop(hid_device* handle);
char* getColor(hid_device* handle);
void setColor(hid_device* handle, unsigned char* color, unsigned char brightness);
unsigned char getActiveSlots(hid_device* handle);
void setActiveSlots(hid_device* handle, unsigned char slots);
void readData(hid_device* handle);
// True when a report written on this thread since the last call could not be written (the bar
// was unplugged or fails); clears the record. The commands themselves still report nothing.
bool takeWriteFailure();
void delay(unsigned int ms);
void start_comm(hid_device* handle);
