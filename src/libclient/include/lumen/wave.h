// "Wave": every LED of one layer drifts by its own direction, which changes whenever it
// would push a component outside the model's bounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lumen/combiner.h"

namespace lumen {

struct WaveModel;

// Rewrites one LED's direction (three components) in place.
using DirChange = void (*)(WaveModel& w, std::int32_t* dir);

struct WaveModel {
    const char* name;  // null ends a table
    std::int32_t initDir[3];
    std::uint8_t minV[3];
    std::uint8_t maxV[3];
    // Row by row: new component i = sum over j of matrix[3i + j] * old component j.
    std::int8_t matrix[9];
    DirChange dirChange;  // replaces the matrix when set
    std::int32_t target;  // the layer driven
};

// Six presets and a terminating row.
extern const WaveModel waveModels[7];

struct DirChangeFactory {
    const char* name;  // null ends the table
    DirChange dirChange;
};

// "alternate" and "alternate2" and a terminating row.
extern const DirChangeFactory dirChanges[3];

// (a, b, c) -> (-a, -b, -c) when a + b + c > 0, else (-c, -a, -b).
void dc_alternate(WaveModel& w, std::int32_t* dir);
// (a, b, c) -> (-a, -b, -c) when a + b + c > 0, else halves of (-b-c, -c-a, -a-b).
void dc_alternate2(WaveModel& w, std::int32_t* dir);

// Sets `dirChange` from a name in dirChanges or a row number (strtol base 0); anything
// else leaves it unchanged.
void parse(const std::string& val, DirChange& dirChange);

class Wave {
  public:
    // One step; the first reads the parameter text.
    void operator()(Combiner& c, unsigned int frame, unsigned int freq, const std::string& params);
    // Sets up `model` from the parameter text and every direction from its initDir.
    void init(const std::string& params, unsigned int sz);
    // v + d outside [minV[i], maxV[i]].
    bool overflow(int i, int d, std::uint8_t v) const;
    bool overflow(const std::int32_t* d, const std::uint8_t* v) const;
    void updateDir(std::int32_t* d);

    // Three components per LED, region LED order; empty until init has completed.
    std::vector<std::int32_t> dir;
    WaveModel model{};
    bool stuck = false;

  private:
    void applyWord(const std::string& key, const std::string& value);
    void selectModel(const std::string& word, const std::string& value);
    bool hasLayer() const;

    bool _ready = false;
};

}  // namespace lumen
