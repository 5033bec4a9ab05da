// A Client that keeps every call, for checking what a group sends and in which order.
#pragma once

#include <string>
#include <vector>

#include "lumen/client.h"

namespace lumen::test {

struct RecordingClient : Client {
    struct Call {
        std::string serial;
        DeviceColor color;
    };

    explicit RecordingClient(std::vector<std::string> names) : names(std::move(names)) {}

    const std::vector<std::string>& devices() override { return names; }
    void setColor(const std::string& serial, const DeviceColor& color) override {
        calls.push_back({serial, color});
    }

    std::vector<std::string> names;
    std::vector<Call> calls;
};

// "D0", "D1", ... "D<count - 1>".
inline std::vector<std::string> deviceNames(unsigned int count) {
    std::vector<std::string> names;
    for (unsigned int i = 0; i < count; ++i) {
        names.push_back("D" + std::to_string(i));
    }
    return names;
}

}  // namespace lumen::test
