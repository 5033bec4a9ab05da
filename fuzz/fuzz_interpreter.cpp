// The command interpreter in fake mode: each input is a set of command lines, run one after the
// other as a connection would, with five fake bars. Replies must be whole blocks.
#include <lumen/group.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>

#include "clients.h"
#include "interpreter.h"
#include "service.h"
#include "widgets.h"

namespace {

// Lines past this many are dropped: longer inputs find nothing new, they only run slower.
constexpr int maxLines = 64;

void startFakeService() {
    auto* client = new lumend::NullClient();
    for (int i = 0; i < 5; ++i) {
        client->_devices.push_back(std::to_string(i));
    }
    lumend::mainClient = client;
    lumend::lumenGroup = new lumen::Group(*client, client->devices());
}

// Each input starts from the state at start-up, so that a finding replays on its own: the
// bars in their first order and black, and no widget known by its UID.
void resetService() {
    lumen::Group& group = *lumend::lumenGroup;
    std::lock_guard<std::mutex> lock(group.paintMutex());
    group.devices = lumend::mainClient->devices();
    group.colors.assign(group.devices.size(), lumen::DeviceColor());
    lumend::widgets.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool started = (startFakeService(), true);
    (void)started;
    resetService();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string reply;
    for (int line = 0; line < maxLines && !input.empty(); ++line) {
        const std::size_t end = input.find('\n');
        std::string_view command = input.substr(0, end);
        input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
        if (!command.empty() && command.back() == '\r') {
            command.remove_suffix(1);
        }
        reply.clear();
        lumend::processCommand(command, reply);
        // A command replies with nothing or with one block ending in an empty line (alone
        // when there is nothing to list).
        if (!reply.empty() && reply != "\n" && !reply.ends_with("\n\n")) {
            std::abort();
        }
    }
    // Animation threads started at a frequency above 0 end with the input.
    lumend::stopAllWidgets();
    return 0;
}
