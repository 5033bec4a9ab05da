// The in-process control API of emulator.h.
#include "registry.h"

namespace lumen::emulator {

std::size_t barCount() {
    return bars().size();
}

// Like every function here, it throws std::out_of_range through barAt when the index is past the
// last bar.
std::string path(std::size_t bar) {
    return barAt(bar)->config().path;
}

// Opens through the same path lookup that a library user would use, so fail_open and the open
// bookkeeping apply here too.
hid_device* open(std::size_t bar) {
    return hid_open_path(path(bar).c_str());
}

BarState state(std::size_t bar) {
    return barAt(bar)->state();
}

void setState(std::size_t bar, const BarState& state) {
    barAt(bar)->setState(state);
}

std::vector<Report> received(std::size_t bar) {
    return barAt(bar)->received();
}

std::vector<std::chrono::steady_clock::time_point> receivedTimes(std::size_t bar) {
    return barAt(bar)->receivedTimes();
}

void clearReceived(std::size_t bar) {
    barAt(bar)->clearReceived();
}

std::size_t malformed(std::size_t bar) {
    return barAt(bar)->malformed();
}

}  // namespace lumen::emulator
