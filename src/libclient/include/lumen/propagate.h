// "Propagate": moves the colours of one layer along a straight or serpentine path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lumen/combiner.h"
#include "lumen/coord.h"

namespace lumen {

class AnimPropagate {
  public:
    AnimPropagate() = default;
    // A copy builds its own path on its first step; it shares and copies no array.
    AnimPropagate(const AnimPropagate&);
    AnimPropagate& operator=(const AnimPropagate&) = delete;

    // Builds `map` from the parameter text and writes it to stderr, one line per bar.
    void init(Combiner& c, const std::string& params);
    // One step; the first builds the path.
    void operator()(Combiner& c, unsigned int frame, unsigned int freq, const std::string& params);

    // LED i takes the colour that LED i + map[i] (16-bit sum) had before the step.
    std::vector<std::int16_t> map;
    // The layer's table as it was at the start of the step.
    std::vector<unsigned char> m;
    std::int32_t target = Combiner::ON;

  private:
    struct Options;
    void walk(const Options& o, int w, int h);
    bool hasLayer() const;

    bool _ready = false;
};

}  // namespace lumen
