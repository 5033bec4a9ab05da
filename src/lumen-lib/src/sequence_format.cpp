#include "sequence_format.h"

#include <cstring>
#include <utility>

namespace lumen_lib {

// The view stops before the first '\r' or '\n'; it stores no copy, so `text` must outlive the
// object.
SequenceLine::SequenceLine(const char* text) : _text(text, std::strcspn(text, "\r\n")) {}

int SequenceLine::twoDigits(std::size_t column) const {
    // Digits '4' and '2' give 42; a column past the end reads '0', so a final '7' gives 70.
    return 10 * (at(column) - '0') + (at(column + 1) - '0');
}

int SequenceLine::digitsFrom(std::size_t column) const {
    int value = 0;
    // Stops at the first non-digit or at the line end, so no digits give 0; breaking once past
    // 100000 keeps the value below about a million.
    for (; column < _text.size() && _text[column] >= '0' && _text[column] <= '9'; ++column) {
        value = 10 * value + (_text[column] - '0');
        if (value > 100000)
            break;  // far beyond any slot count; keeps the sum in range
    }
    return value;
}

void SequenceLine::block(int device, int shift, char* out) const {
    // Device blocks start at column 14 and lie 27 columns apart: device 2 starts at 41, or 42 when
    // shifted. `out` needs 25 chars.
    const std::size_t first = 14 + 27 * static_cast<std::size_t>(device - 1) + shift;
    for (int i = 0; i < kBlockDigits; ++i)
        out[i] = at(first + i);
    out[kBlockDigits] = '\0';
}

int SequenceLine::hexValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return 0;
}

int sequenceFormat(std::string_view line, bool lineEndOptional) {
    constexpr std::pair<std::string_view, int> kFormats[] = {{kSimpleVersion, 1},
                                                             {kMultipleVersion, 2}};
    for (const auto& [version, format] : kFormats) {
        // A line ending in "\n" alone, or carrying trailing text, matches neither test.
        if (line.size() == version.size() + 2 && line.starts_with(version) &&
            line.ends_with("\r\n")) {
            return format;
        }
        if (lineEndOptional && line == version)
            return format;
    }
    return 0;
}

CountLine readCountLine(const SequenceLine& line, bool multiple, unsigned char id) {
    CountLine count;
    if (!multiple) {
        count.active = line.twoDigits(14);
        return count;
    }
    count.deviceCount = line.twoDigits(35);
    if (count.deviceCount <= 0)
        count.deviceCount = 1;
    // Bars beyond the device count reuse blocks: with 3 devices, id 4 gets block 4 % 3 + 1 = 2.
    count.deviceNumber = id % count.deviceCount + 1;
    // The file writes the loop start 1-based; it is stored 0-based.
    count.loopStart = line.twoDigits(52) - 1;
    count.active = line.digitsFrom(80);
    return count;
}

void printDeviceNotices(int deviceCount, unsigned char id, unsigned char totalDevices) {
    // Because id is 0-based, id == deviceCount is the first bar without its own block; with 3
    // devices only bar 3 prints this.
    if (id == deviceCount) {
        std::fprintf(stderr,
                     "Notice: This sequence is only written for %d Lumenframes, you have %d "
                     "selected.\r\n",
                     deviceCount, totalDevices);
        std::fprintf(stderr, "        The remaining devices will be treated as repeats.\r\n");
    } else if (deviceCount > totalDevices && id == totalDevices - 1) {
        std::fprintf(stderr,
                     "Notice: This sequence can utilize %d Lumenframes, you only have %d "
                     "selected.\r\n",
                     deviceCount, totalDevices);
    }
}

void printBadLoopStart(const CountLine& count) {
    std::fprintf(stderr, "Loop start %02d lies outside the %d active slots.\r\n",
                 count.loopStart + 1, count.active);
}

}  // namespace lumen_lib
