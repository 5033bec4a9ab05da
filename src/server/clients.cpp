#include "clients.h"

#include <lumen-lib/protocol.h>
#include <cstring>
#include <stdexcept>

#include "debug.h"
#include "diagnostics.h"
#include "registry.h"

namespace lumend {

const std::vector<std::string>& ServerClient::devices() {
    static std::vector<std::string> reply;
    reply.clear();
    for (const auto& entry : handles) {
        reply.push_back(entry.second.serial);
    }
    return reply;
}

void ServerClient::setColor(const std::string& device, const lumen::DeviceColor& color) {
    if (debugOn) {
        message("client::setColor ", device, ' ', color.toString(), '\n');
    }
    const Device* bar = findBySerial(device);
    if (bar == nullptr) {
        throw std::runtime_error("No such device");
    }
    // The library takes a mutable buffer; painting always uses full brightness.
    unsigned char bytes[sizeof color.colors];
    std::memcpy(bytes, color.colors, sizeof bytes);
    bool failed = false;
    withDevice(*bar, [&](hid_device* handle) {
        takeWriteFailure();
        ::setColor(handle, bytes, 255);
        failed = takeWriteFailure();
    });
    // An unplugged bar fails its painter: a widget's animation stops and says so once.
    if (failed) {
        throw std::runtime_error("Device write failed");
    }
}

}  // namespace lumend
