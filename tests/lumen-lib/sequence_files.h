// Building sequence files for tests: slot lines, count lines and the caller-owned line
// buffers the transfers work on.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

inline const std::string kHeader = "Lumenframe RGB-8 Sequence\r\n";
inline const std::string kSimple = "Version: Simple Sequence Format\r\n";
inline const std::string kMultiple = "Version: Multiple Sequence Format\r\n";

// A slot line with one device block per entry of `blocks` (24 digits each).
inline std::string slotLine(int slot, char hold, char fade,
                            const std::vector<std::string>& blocks) {
    char start[32];
    std::snprintf(start, sizeof start, "slot %02d %c %c - ", slot, hold, fade);
    std::string line = start;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i > 0)
            line += " | ";
        line += blocks[i];
    }
    return line + "\r\n";
}

inline std::string simpleCountLine(int active) {
    char line[32];
    std::snprintf(line, sizeof line, "Active Slots: %02d\r\n", active);
    return line;
}

// Devices at columns 35-36, loop start (1-based) at 52-53, active slots from column 80.
inline std::string multipleCountLine(int devices, int loopStart, int active) {
    std::string line =
        "Devices in this sequence, as two digits: ..; loop at: ..; active slots follow:";
    line.resize(80, ' ');
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", devices);
    line.replace(35, 2, digits);
    std::snprintf(digits, sizeof digits, "%02d", loopStart);
    line.replace(52, 2, digits);
    return line + std::to_string(active) + "\r\n";
}

// A 24-digit block whose first digits spell `tag` (hex), zeros after.
inline std::string block(const std::string& tag) {
    return tag + std::string(24 - tag.size(), '0');
}

// Mutable line buffers handed to the transfers as char**.
class FileLines {
  public:
    // Lines of `width` bytes, zero-filled.
    FileLines(int count, int width) : _buffers(count, std::vector<char>(width, 0)) { point(); }
    // Copies of `lines`, then the empty line that ends a sequence.
    explicit FileLines(const std::vector<std::string>& lines) {
        for (const auto& line : lines)
            _buffers.emplace_back(line.begin(), line.end());
        _buffers.emplace_back();
        for (auto& buffer : _buffers)
            buffer.push_back('\0');
        point();
    }

    char** data() { return _pointers.data(); }
    std::string line(int i) const { return _buffers.at(i).data(); }
    int size() const { return static_cast<int>(_buffers.size()); }
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        for (int i = 0; i < size(); ++i)
            result.push_back(line(i));
        return result;
    }

  private:
    void point() {
        for (auto& buffer : _buffers)
            _pointers.push_back(buffer.data());
    }

    std::vector<std::vector<char>> _buffers;
    std::vector<char*> _pointers;
};
