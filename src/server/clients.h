// The in-process clients through which the group of all devices reaches the bars.
#pragma once

#include <lumen/client.h>

#include <string>
#include <vector>

namespace lumend {

// Real mode: names are the registry's serials; colours go to the bar at brightness 255.
class ServerClient : public lumen::Client {
  public:
    // The serials in registry order; the list is refilled on every call.
    const std::vector<std::string>& devices() override;
    // Raises "No such device" when no registered bar has the serial, and "Device write failed"
    // when the report cannot be written (the bar was unplugged).
    void setColor(const std::string& device, const lumen::DeviceColor& color) override;
};

// Fake mode: a fixed list of names; colours are dropped.
class NullClient : public lumen::Client {
  public:
    const std::vector<std::string>& devices() override { return _devices; }
    void setColor(const std::string&, const lumen::DeviceColor&) override {}

    std::vector<std::string> _devices;
};

}  // namespace lumend
