// Reading the fixed columns of sequence files, shared by the upload and the live stream.
#pragma once

#include <cstdio>
#include <string_view>

namespace lumen_lib {

inline constexpr std::string_view kSimpleVersion = "Version: Simple Sequence Format";
inline constexpr std::string_view kMultipleVersion = "Version: Multiple Sequence Format";
inline constexpr int kBlockDigits = 24;

// A file line up to its line end. Columns past the end read as '0', so that a short or
// truncated line gives zeros rather than bytes from beyond it.
class SequenceLine {
  public:
    explicit SequenceLine(const char* text);
    char at(std::size_t column) const { return column < _text.size() ? _text[column] : '0'; }
    int twoDigits(std::size_t column) const;   // unvalidated, as written
    int digitsFrom(std::size_t column) const;  // the run of decimal digits there
    // The 24 digits of device block `device` (1-based), zero-terminated, into `out`.
    void block(int device, int shift, char* out) const;
    int hold(int shift) const { return hexValue(at(8 + shift)); }
    int fade(int shift) const { return hexValue(at(10 + shift)); }
    char holdChar(int shift) const { return at(8 + shift); }
    char fadeChar(int shift) const { return at(10 + shift); }

    static int hexValue(char digit);  // 0 for a character that is no hexadecimal digit

  private:
    std::string_view _text;
};

// The version line: 1 simple, 2 multiple, 0 unknown. With `lineEndOptional` the line may
// also come without its "\r\n".
int sequenceFormat(std::string_view line, bool lineEndOptional);

// What the count line (line 2) says, for the bar at position `id`.
struct CountLine {
    int active = 0;
    int loopStart = 0;  // 0-based
    int deviceCount = 1;
    int deviceNumber = 1;  // this bar's device block, 1-based
    // A multiple-format loop start must name one of the active slots.
    bool usable() const { return loopStart >= 0 && loopStart < active; }
};

CountLine readCountLine(const SequenceLine& line, bool multiple, unsigned char id);

// Slot lines from line 103 on (slot numbers of three digits) sit one column to the right.
inline int columnShift(int lineNumber) {
    return lineNumber >= 103 ? 1 : 0;
}

// The notices about fewer or more bars than the sequence was written for.
void printDeviceNotices(int deviceCount, unsigned char id, unsigned char totalDevices);
// The message for a loop start outside the active slots.
void printBadLoopStart(const CountLine& count);

}  // namespace lumen_lib
