// Sequence transfer between file lines and the bar's stored slots.
#include "lumen-lib/sequence.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "exchange.h"
#include "lumen-lib/colors.h"
#include "lumen-lib/protocol.h"
#include "sequence_format.h"

using namespace lumen_lib;

namespace {

constexpr int kSlotCount = 76;
// Three header lines, one line per slot and a closing blank line: 80 in all.
constexpr int kFileLines = kSlotCount + 4;

// The caller's line buffers: writes keep to their size and to their number.
struct Lines {
    char** data;
    int size;
    int count;

    __attribute__((format(printf, 3, 4))) void put(int line, const char* format, ...) const {
        // Lines past the caller's count are skipped; vsnprintf truncates to `size` and terminates,
        // which needs a size above zero, as download checks first.
        if (line >= count)
            return;
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(data[line], static_cast<std::size_t>(size), format, arguments);
        va_end(arguments);
    }
};

}  // namespace

void download(hid_device* handle, char** fileData, int lineSize, int numberLines, bool blank) {
    if (lineSize <= 0)
        return;
    const int active = getActiveSlots(handle);
    // With blank, only the active slots (at most 76) are read from the bar and the rest get zero
    // lines; without it, all 76 are read.
    const int slotsToRead = blank ? std::min(active, kSlotCount) : kSlotCount;
    for (int line = 0; line < numberLines; ++line)
        std::memset(fileData[line], 0, lineSize);

    // Every caller line was zeroed just before, so lines left unwritten read as empty.
    const Lines lines{fileData, lineSize, numberLines};
    lines.put(0, "Lumenframe RGB-8 Sequence\r\n");
    lines.put(1, "Version: Simple Sequence Format\r\n");
    lines.put(2, "Active Slots: %02d\r\n", active);
    for (int slot = 0; slot < slotsToRead; ++slot) {
        unsigned char cmd[kReportSize] = {};
        cmd[0] = kReadSlot;
        cmd[1] = static_cast<unsigned char>(slot);
        // Answer bytes 2 to 13 are the slot's 12 colour bytes; byte 14 packs hold (high nibble)
        // and fade (low nibble), as upload writes them.
        query(handle, cmd);
        char colour[2 * 12 + 1];
        for (int i = 0; i < 12; ++i) {
            colour[2 * i] = hexDigit(cmd[2 + i] >> 4);
            colour[2 * i + 1] = hexDigit(cmd[2 + i]);
        }
        colour[24] = '\0';
        // Slot 5 with byte 14 = 0x3A gives "slot 05 3 A - " followed by its 24 digits.
        lines.put(3 + slot, "slot %02d %c %c - %s\r\n", slot, hexDigit(cmd[14] >> 4),
                  hexDigit(cmd[14]), colour);
    }
    for (int slot = slotsToRead; slot < kSlotCount; ++slot) {
        lines.put(3 + slot, "slot %02d 0 0 - 000000000000000000000000\r\n", slot);
    }
    // A line starting with "\r\n" is where upload's line loop stops.
    lines.put(kFileLines - 1, "\r\n");
}

int upload(hid_device* handle, char** fileData, bool blank, unsigned char id,
           unsigned char totalDevices, bool warn) {
    // Playback stops and the bar shows the colour built from "000" at its current brightness
    // before any slot is written; after a -1 return it is left that way.
    stop(handle);
    const unsigned char brightness = getBrightness(handle);
    char black[] = "000";
    std::unique_ptr<unsigned char[]> dark(makeColor(black, true));
    setColor(handle, dark.get(), brightness);

    bool multiple = false;
    CountLine count;
    int slotsToLoad = kSlotCount;
    int looping = 0;
    // strchr also finds the terminating zero: an empty line ends the sequence.
    for (int lineNumber = 0; std::strchr("\r\n", fileData[lineNumber][0]) == nullptr;
         ++lineNumber) {
        const char* text = fileData[lineNumber];
        if (lineNumber == 1) {
            const int format = sequenceFormat(text, true);
            if (format == 0) {
                if (warn)
                    std::fprintf(stderr, "Unknown file format.\r\n");
                return -1;
            }
            multiple = format == 2;
        } else if (lineNumber == 2) {
            count = readCountLine(SequenceLine(text), multiple, id);
            // Only the multiple format's loop start is checked; simple files keep loopStart 0, so
            // looping equals active.
            if (multiple && !count.usable()) {
                if (warn)
                    printBadLoopStart(count);
                return -1;
            }
            looping = count.active - count.loopStart;
            // Blank loads only the looping slots when at most 75 of them fit; otherwise 76 lines
            // from the loop start are written.
            if (blank && looping <= kSlotCount - 1)
                slotsToLoad = looping;
            if (warn) {
                // Only id 0 prints it, so a run over several bars prints it once.
                if (looping > kSlotCount && id == 0) {
                    std::fprintf(stderr,
                                 "Notice: More than 76 looping slots are in the sequence, %d are "
                                 "being ignored.\r\n",
                                 looping - kSlotCount);
                }
                printDeviceNotices(count.deviceCount, id, totalDevices);
            }
        } else if (lineNumber >= count.loopStart + 3 &&
                   lineNumber <= count.loopStart + slotsToLoad + 2) {
            const int shift = columnShift(lineNumber);
            const SequenceLine line(text);
            char block[kBlockDigits + 1];
            // Simple files use device 1, which is columns 14 to 37 plus the shift.
            line.block(count.deviceNumber, shift, block);
            std::unique_ptr<unsigned char[]> packed(makeColor(block, false));
            unsigned char cmd[kReportSize] = {};
            cmd[0] = kWriteSlot;
            cmd[1] = static_cast<unsigned char>(lineNumber - count.loopStart - 3);
            std::memcpy(cmd + 2, packed.get(), 12);
            // Hold '3' and fade 'A' give 16*3+10 = 58, that is 0x3A, the byte that download splits
            // again.
            cmd[14] = static_cast<unsigned char>(16 * line.hold(shift) + line.fade(shift));
            command(handle, cmd);
        }
    }
    // Clamped to a byte here, then narrowed to 1..76 by setActiveSlots: a negative looping becomes
    // 0 and then 1, and 300 becomes 255 and then 76.
    setActiveSlots(handle, static_cast<unsigned char>(std::clamp(looping, 0, 255)));
    start(handle);
    return 0;
}
