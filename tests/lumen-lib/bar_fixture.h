// A test fixture that opens one emulated bar and checks, at the end, that every command
// reached it whole (32 bytes with its code).
#pragma once

#include <gtest/gtest.h>
#include <hidapi/hidapi.h>

#include <chrono>
#include <memory>
#include <string_view>

#include "lumen-emulator/emulator.h"

namespace emu = lumen::emulator;

class BarTest : public ::testing::Test {
  protected:
    // Replaces the emulated bars with `barsText` and opens bar 0.
    void openBar(std::string_view barsText) {
        emu::setBars(barsText);
        handle = emu::open(0);
        ASSERT_NE(handle, nullptr);
    }

    void TearDown() override {
        if (handle != nullptr) {
            hid_close(handle);
            EXPECT_EQ(emu::malformed(0), 0u) << "a command did not reach the bar whole";
        }
    }

    emu::Report lastReport() const {
        const auto reports = emu::received(0);
        return reports.empty() ? emu::Report{} : reports.back();
    }

    hid_device* handle = nullptr;
};

// Owns a buffer returned by the device library.
template <typename T>
std::unique_ptr<T[]> owned(T* buffer) {
    return std::unique_ptr<T[]>(buffer);
}

// Wall time of `action`, in milliseconds.
template <typename F>
long elapsedMs(F&& action) {
    const auto begin = std::chrono::steady_clock::now();
    action();
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - begin)
                                 .count());
}

// A 32-byte command report: `code`, then `payload` from byte 1, zeros after.
inline emu::Report commandReport(std::uint8_t code,
                                 std::initializer_list<std::uint8_t> payload = {}) {
    emu::Report report(32, 0);
    report[0] = code;
    std::copy(payload.begin(), payload.end(), report.begin() + 1);
    return report;
}
