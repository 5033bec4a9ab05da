/*
 * Keeps the map from HID path to opened bar in step with the bars attached. listDevices enumerates
 * the matching interfaces, refreshDevices closes the vanished ones and opens the new ones, reading
 * each serial, and close releases them all. Each hidapi call on an open handle here goes through
 * withDevice, so it runs under that bar's lock.
 */
#include "registry.h"

#include <unistd.h>

#include <lumen-lib/protocol.h>
#include <algorithm>

#include "debug.h"
#include "diagnostics.h"

namespace lumend {

namespace {

constexpr unsigned short vendorId = 0x26F3;
constexpr unsigned short productId = 0x1000;
// Pause around the first exchange with a freshly opened bar.
constexpr useconds_t settleMicros = 100000;

}  // namespace

Handles handles;

std::vector<std::string> listDevices() {
    std::vector<std::string> paths;
    // The enumeration is a linked list owned by hidapi; the paths are copied out before it is
    // freed.
    hid_device_info* list = hid_enumerate(vendorId, productId);
    for (const hid_device_info* info = list; info != nullptr; info = info->next) {
        paths.emplace_back(info->path);
    }
    hid_free_enumeration(list);
    return paths;
}

void refreshDevices() {
    if (debugOn) {
        message("Getting device list...\n");
    }
    const std::vector<std::string> paths = listDevices();
    if (debugOn) {
        message("Done ", paths.size(), '\n');
    }
    // The first pass closes the handles whose path is no longer listed. erase returns the next
    // iterator, so the loop continues from there.
    for (auto it = handles.begin(); it != handles.end();) {
        if (std::find(paths.begin(), paths.end(), it->first) == paths.end()) {
            withDevice(it->second, hid_close);
            it = handles.erase(it);
        } else {
            ++it;
        }
    }
    // Paths already in the map are skipped, so bars that stay attached keep their handle and lock.
    for (const std::string& path : paths) {
        if (handles.count(path) != 0) {
            continue;
        }
        if (debugOn) {
            message("Opening device ", path, '\n');
        }
        hid_device* handle = hid_open_path(path.c_str());
        if (debugOn) {
            message("Done ", static_cast<const void*>(handle), '\n');
        }
        // A path that fails to open is not recorded, so the next refresh tries it again.
        if (handle == nullptr) {
            message("Could not open ", path, '\n');
            continue;
        }
        usleep(settleMicros);
        if (debugOn) {
            message("Fetching serial\n");
        }
        Device device;
        device.handle = handle;
        // getSerial's buffer is copied into the string, then released with delete[].
        withDevice(device, [&device](hid_device* h) {
            char* serial = getSerial(h);
            device.serial = serial;
            delete[] serial;
        });
        if (debugOn) {
            message("Got ", device.serial, '\n');
        }
        handles.emplace(path, std::move(device));
        usleep(settleMicros);
    }
}

void close() {
    if (debugOn) {
        message("Closing handles...\n");
    }
    // Each close takes the bar's lock, so an exchange already running on it finishes first.
    for (const auto& entry : handles) {
        withDevice(entry.second, hid_close);
    }
    handles.clear();
}

const Device* findBySerial(std::string_view serial) {
    for (const auto& entry : handles) {
        if (entry.second.serial == serial) {
            return &entry.second;
        }
    }
    return nullptr;
}

}  // namespace lumend
