/*
 * Bars enumerates the HID devices with one vendor and product id, opens each by path, keeps its
 * serial, and closes every handle in the destructor.
 */
#include "bars.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "lumen-lib/protocol.h"

namespace lumen_tool {
namespace {

constexpr unsigned short kVendorId = 0x26F3;
constexpr unsigned short kProductId = 0x1000;

}  // namespace

Bars::Bars() {
    std::vector<std::string> paths;
    hid_device_info* list = hid_enumerate(kVendorId, kProductId);
    for (hid_device_info* info = list; info != nullptr; info = info->next) {
        paths.emplace_back(info->path);
    }
    hid_free_enumeration(list);
    // Sorting the paths gives a stable order, which "all" and the device block numbering of upload
    // and stream then follow.
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        hid_device* handle = hid_open_path(path.c_str());
        if (handle == nullptr) {
            std::fprintf(stderr, "lumen: cannot open the bar at %s\n", path.c_str());
            continue;
        }
        // The buffer from getSerial is owned here and released with delete[] once it has been
        // copied into the Bar's string.
        const std::unique_ptr<char[]> serial(getSerial(handle));
        _bars.push_back({path, serial.get(), handle});
    }
}

Bars::~Bars() {
    for (const Bar& bar : _bars)
        hid_close(bar.handle);
}

const Bar* Bars::find(const std::string& serial) const {
    for (const Bar& bar : _bars) {
        if (bar.serial == serial)
            return &bar;
    }
    return nullptr;
}

}  // namespace lumen_tool
