// Groups of bars, LED masks and rectangular regions painted through a Client.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "lumen/client.h"
#include "lumen/device_color.h"

namespace lumen {

// Byte i selects LEDs of group position i, bit j LED j.
struct Mask {
    unsigned char mask[32];
};

class Group {
  public:
    Group(Client& client, std::vector<std::string> devices);

    // Masked update of whole positions; data.size() is at most 32 and the device count.
    void setColor(const std::vector<DeviceColor>& data, const Mask& m);

    // The paint path lock: held while colour records are written or read and while the
    // client is called. Whoever reads or replaces `devices` or `colors` holds it too.
    std::mutex& paintMutex() const { return _paintMutex; }

    Client& client;
    std::vector<std::string> devices;
    std::vector<DeviceColor> colors;

  private:
    mutable std::mutex _paintMutex;
};

class Region {
  public:
    // Raises "Region out of range" for bounds outside the group or reversed bounds.
    Region(Group& g, unsigned int firstDev, unsigned int lastDev, unsigned int firstLed,
           unsigned int lastLed);

    // Paints size() RGB triples in region LED order and sends every device of the region.
    void setColor(const unsigned char* data);
    std::uint32_t size() const;

    Group& group;
    std::uint32_t firstDev;
    std::uint32_t lastDev;
    std::uint32_t firstLed;
    std::uint32_t lastLed;
};

}  // namespace lumen
