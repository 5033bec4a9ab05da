// In-process control of the bar emulator: the hidapi C API over simulated bars.
// Unit tests link lumen-emulator, set bars up here, run code against them through the
// ordinary hidapi calls, then read back each bar's state and the reports it received.
#pragma once

#include <hidapi/hidapi.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumen::emulator {

inline constexpr unsigned short kVendorId = 0x26F3;
inline constexpr unsigned short kProductId = 0x1000;
inline constexpr std::size_t kReportSize = 32;
inline constexpr std::size_t kSlotCount = 76;
inline constexpr std::size_t kNameSize = 26;

// One stored slot: 12 bytes of packed colour and the hold/fade byte.
struct Slot {
    std::array<std::uint8_t, 12> color{};
    std::uint8_t holdFade = 0;
    bool operator==(const Slot&) const = default;
};

// What a bar keeps.
struct BarState {
    std::array<std::uint8_t, 24> color{};  // shown colour, full-length layout
    std::uint8_t brightness = 0;           // brightness of the shown colour
    std::array<char, kNameSize> name{};    // raw name bytes, zero-padded
    std::uint8_t savedBrightness = 100;
    std::uint8_t activeSlots = 1;
    std::array<Slot, kSlotCount> slots{};
    bool running = false;  // embedded animation

    std::string nameText() const;  // the name up to its first zero byte
    bool operator==(const BarState&) const = default;
};

// One report exactly as the bar received it (after the HID layer's report-number rule).
using Report = std::vector<std::uint8_t>;

// Replaces every bar with those of `barsText`, the syntax of LUMEN_EMU_BARS (see README).
// Throws std::invalid_argument on an unknown setting or a malformed value.
void setBars(std::string_view barsText);
std::size_t barCount();
std::string path(std::size_t bar);
// Opens the bar through hid_open_path; nullptr when its open fails.
hid_device* open(std::size_t bar);

BarState state(std::size_t bar);
void setState(std::size_t bar, const BarState& state);

std::vector<Report> received(std::size_t bar);
// When each of those reports arrived, for tests that check the order across bars.
std::vector<std::chrono::steady_clock::time_point> receivedTimes(std::size_t bar);
void clearReceived(std::size_t bar);
// Commands that did not arrive as exactly 32 bytes starting with a known code (0 to 12).
std::size_t malformed(std::size_t bar);

}  // namespace lumen::emulator
