// Helpers for the live stream tests: sequence files on disk and the fades a bar received.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lumen-emulator/emulator.h"

// A file in the test's temporary folder, removed at the end of the test.
class TempFile {
  public:
    TempFile(const std::string& name, const std::vector<std::string>& lines)
        : _path(::testing::TempDir() + name + "-" + std::to_string(getpid())) {
        std::ofstream out(_path, std::ios::binary);
        for (const auto& line : lines)
            out << line;
    }
    ~TempFile() { std::remove(_path.c_str()); }
    char* path() { return _path.data(); }

  private:
    std::string _path;
};

// One fade as the bar saw it: a colour request, then the setColor steps.
struct SeenFade {
    std::vector<std::array<std::uint8_t, 24>> steps;
    std::vector<std::uint8_t> brightness;
    std::size_t firstReport = 0;  // index of the colour request
};

inline std::vector<SeenFade> fadesOf(const std::vector<lumen::emulator::Report>& reports) {
    std::vector<SeenFade> fades;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const auto& report = reports[i];
        if (report[0] == 1) {
            fades.push_back({});
            fades.back().firstReport = i;
        } else if (report[0] == 0 && !fades.empty()) {
            std::array<std::uint8_t, 24> colour;
            std::copy_n(report.begin() + 1, 24, colour.begin());
            fades.back().steps.push_back(colour);
            fades.back().brightness.push_back(report[25]);
        }
    }
    return fades;
}

inline std::vector<std::size_t> stepCounts(const std::vector<SeenFade>& fades) {
    std::vector<std::size_t> counts;
    for (const auto& fade : fades)
        counts.push_back(fade.steps.size());
    return counts;
}

// The first channel of each fade's target.
inline std::vector<int> targets(const std::vector<SeenFade>& fades) {
    std::vector<int> result;
    for (const auto& fade : fades)
        result.push_back(fade.steps.empty() ? -1 : fade.steps.back()[0]);
    return result;
}
