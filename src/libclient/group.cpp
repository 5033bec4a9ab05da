/*
 * Keeps a Group's last colour for every device and sends changed devices to the client, either
 * through a per-device LED mask or through a Region, a rectangle of devices and LEDs that paints
 * packed colour data. Both paths take the group's paint lock and stop at the shorter of the device
 * and colour lists.
 */
#include "lumen/group.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "lumen/combiner.h"
#include "lumen/message.h"

namespace lumen {

namespace {

// Positions that exist in both lists. The device list can be replaced (reordered, shortened)
// while widgets made for the old one still paint, so nothing beyond this is touched.
std::size_t paintablePositions(const Group& g) {
    return std::min(g.devices.size(), g.colors.size());
}

}  // namespace

Group::Group(Client& client, std::vector<std::string> devices)
    : client(client), devices(std::move(devices)), colors(this->devices.size()) {}

void Group::setColor(const std::vector<DeviceColor>& data, const Mask& m) {
    if (debugOn) {
        message("Group::set ", data.size(), '\n');
    }
    std::lock_guard<std::mutex> lock(_paintMutex);
    // Devices beyond the data, the mask or the paintable positions are left untouched.
    const std::size_t count = std::min({data.size(), sizeof(m.mask), paintablePositions(*this)});
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char bits = m.mask[i];
        // A device with no masked LEDs is neither changed nor sent.
        if (bits == 0) {
            continue;
        }
        for (unsigned int led = 0; led < 8; ++led) {
            if (bits & (1u << led)) {
                colors[i].colors[led] = data[i].colors[led];
            }
        }
        client.setColor(devices[i], colors[i]);
    }
}

Region::Region(Group& g, unsigned int firstDev, unsigned int lastDev, unsigned int firstLed,
               unsigned int lastLed)
    : group(g), firstDev(firstDev), lastDev(lastDev), firstLed(firstLed), lastLed(lastLed) {
    std::size_t deviceCount;
    {
        std::lock_guard<std::mutex> lock(g.paintMutex());
        deviceCount = g.devices.size();
    }
    // LEDs per device are numbered 0 to 7.
    if (lastDev >= deviceCount || lastLed > 7 || firstDev > lastDev || firstLed > lastLed) {
        throw std::runtime_error("Region out of range");
    }
}

void Region::setColor(const unsigned char* data) {
    const std::size_t ledsPerDevice = lastLed - firstLed + 1;
    std::lock_guard<std::mutex> lock(group.paintMutex());
    const std::size_t positions = paintablePositions(group);
    for (std::size_t d = firstDev; d <= lastDev && d < positions; ++d) {
        // data holds ledsPerDevice RGB triples per device, with the devices in order, so a region
        // of 2 devices by 3 LEDs reads 18 bytes.
        std::memcpy(&group.colors[d].colors[firstLed], data, 3 * ledsPerDevice);
        data += 3 * ledsPerDevice;
        group.client.setColor(group.devices[d], group.colors[d]);
    }
}

std::uint32_t Region::size() const {
    // Counts devices times LEDs per device: devices 0 to 4 with LEDs 2 to 6 give 25.
    return (lastDev - firstDev + 1) * (lastLed - firstLed + 1);
}

}  // namespace lumen
