// Bar settings as written in LUMEN_EMU_BARS, LUMEN_EMU_FILE or setBars().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumen::emulator {

inline constexpr long kNever = -1;

struct BarConfig {
    std::uint32_t serial = 0;
    std::string name;
    std::uint8_t savedBrightness = 100;
    std::uint8_t activeSlots = 1;
    std::string path;
    bool failOpen = false;
    long missSerial = 0;        // serial requests left unanswered at first
    long silentAfter = kNever;  // exchanges answered before the bar falls silent
    long unplugAfter = kNever;  // exchanges before reads and writes fail
    long reportMicros = 0;      // latency of each report, each direction
};

// Parses bars separated by ';' (or new lines); blank entries are skipped. Bars without a
// serial or path get ones based on their position. Throws std::invalid_argument.
std::vector<BarConfig> parseBars(std::string_view barsText);

}  // namespace lumen::emulator
