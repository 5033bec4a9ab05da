// The opened bars, keyed by HID path.
#pragma once

#include <hidapi/hidapi.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lumend {

// One opened bar. Copies share the handle and its lock.
struct Device {
    hid_device* handle = nullptr;
    std::string serial;
    // Held around every exchange on `handle`: the command thread and animation threads may
    // reach the same bar at once. Taken last: never take a widget or group lock under it.
    std::shared_ptr<std::mutex> lock = std::make_shared<std::mutex>();
};

// Byte-wise path order, which with the libusb back end is USB bus and address order.
using Handles = std::map<std::string, Device>;

extern Handles handles;

// Paths of every attached bar's HID interface, in enumeration order.
std::vector<std::string> listDevices();
// Closes the bars that are gone and opens the new ones, reading their serials.
void refreshDevices();
// Closes every handle and empties the registry.
void close();

// The first bar in path order whose serial is exactly `serial`, or null.
const Device* findBySerial(std::string_view serial);

// Runs `op(handle)` with the bar's lock held.
template <class Op>
void withDevice(const Device& device, Op&& op) {
    std::lock_guard<std::mutex> guard(*device.lock);
    op(device.handle);
}

}  // namespace lumend
