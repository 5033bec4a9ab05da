// Host-driven animations registered under "Color", "Wave" and "Propagate".
#pragma once

#include <string>

#include "lumen/combiner.h"
#include "lumen/coord.h"
#include "lumen/propagate.h"
#include "lumen/wave.h"

namespace lumen {

void animColor(Combiner& c, unsigned int frame, unsigned int freq, const std::string& params);
// Colour of the first LED of DeviceColor(val, 255) into target[0..2].
void parseColor(const std::string& val, unsigned char* target);

AnimationCallback makeWave(const std::string& p);
AnimationCallback makePropagate(const std::string& p);

}  // namespace lumen
