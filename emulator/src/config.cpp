/*
 * Turns the bar-setting text into BarConfig values. parseBars cuts the text into entries and each
 * entry into words, gives each bar a default serial and path from its position, then passes every
 * word to apply to overwrite those defaults. number checks each numeric value. Any bad value or
 * unknown word throws std::invalid_argument, and the message names it.
 */
#include "config.h"

#include <cstdio>
#include <stdexcept>

namespace lumen::emulator {
namespace {

// Cuts at any one of the separator characters and drops empty pieces, so "a;;b" gives "a" and "b",
// and empty text gives no parts. The views point into `text`, so `text` must outlive them.
std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t begin = 0;
    // The bound is inclusive so that a last piece with no separator after it is still taken; begin
    // then reaches size + 1 and the loop ends.
    while (begin <= text.size()) {
        std::size_t end = text.find_first_of(separators, begin);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > begin)
            parts.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return parts;
}

// Reads the whole value in the given base and rejects empty text, trailing characters, negative
// results and anything above max. With max 255, "300" and "12x" both throw.
long number(std::string_view key, std::string_view value, int base, long max) {
    const std::string text(value);
    char* end = nullptr;
    const long result = text.empty() ? -1 : std::strtol(text.c_str(), &end, base);
    // end is only read when the text is non-empty, because only then did strtol set it.
    if (text.empty() || *end != '\0' || result < 0 || result > max) {
        throw std::invalid_argument("lumen-emulator: bad value for " + std::string(key) + ": '" +
                                    text + "'");
    }
    return result;
}

// A word is either a bare flag or key=value, and it must fit one of the two forms exactly:
// "fail_open=1" and a bare "serial" both reach the unknown-setting error.
void apply(BarConfig& bar, std::string_view word) {
    const std::size_t equals = word.find('=');
    const std::string_view key = word.substr(0, equals);
    const bool hasValue = equals != std::string_view::npos;
    const std::string_view value = hasValue ? word.substr(equals + 1) : std::string_view{};
    if (!hasValue && key == "fail_open") {
        bar.failOpen = true;
    } else if (!hasValue && key == "silent") {
        bar.silentAfter = 0;
    } else if (hasValue && key == "serial") {
        bar.serial = static_cast<std::uint32_t>(number(key, value, 16, 0xFFFFFFFFL));
    } else if (hasValue && key == "name") {
        // Names are cut to their first 26 characters.
        bar.name = std::string(value.substr(0, 26));
    } else if (hasValue && key == "brightness") {
        bar.savedBrightness = static_cast<std::uint8_t>(number(key, value, 10, 255));
    } else if (hasValue && key == "active") {
        bar.activeSlots = static_cast<std::uint8_t>(number(key, value, 10, 255));
    } else if (hasValue && key == "path") {
        bar.path = std::string(value);
    } else if (hasValue && key == "miss_serial") {
        bar.missSerial = number(key, value, 10, 1L << 30);
    } else if (hasValue && key == "silent_after") {
        bar.silentAfter = number(key, value, 10, 1L << 30);
    } else if (hasValue && key == "unplug_after") {
        bar.unplugAfter = number(key, value, 10, 1L << 30);
    } else if (hasValue && key == "report_us") {
        bar.reportMicros = number(key, value, 10, 10'000'000);
    } else {
        throw std::invalid_argument("lumen-emulator: unknown setting '" + std::string(word) + "'");
    }
}

}  // namespace

std::vector<BarConfig> parseBars(std::string_view barsText) {
    std::vector<BarConfig> bars;
    for (std::string_view entry : split(barsText, ";\n")) {
        const std::vector<std::string_view> words = split(entry, " \t\r");
        // An entry whose first word starts with '#' is skipped as a comment, as is an entry made
        // only of blanks.
        if (words.empty() || words.front().starts_with('#'))
            continue;
        BarConfig bar;
        // Only kept entries count, so comments and blank entries do not shift the positions of
        // later bars.
        const std::size_t index = bars.size();
        bar.serial = static_cast<std::uint32_t>(index + 1);
        char defaultPath[32];
        // The second kept bar (index 1) gets serial 2 and path "0001:0002:00".
        std::snprintf(defaultPath, sizeof defaultPath, "%04x:%04x:%02x", 1u,
                      static_cast<unsigned>(index + 1), 0u);
        bar.path = defaultPath;
        // Words apply in order, so a setting given twice keeps its last value.
        for (std::string_view word : words)
            apply(bar, word);
        bars.push_back(std::move(bar));
    }
    return bars;
}

}  // namespace lumen::emulator
