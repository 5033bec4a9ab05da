// Live playback of one sequence file on a row of bars, one thread per bar.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bars.h"

namespace lumen_tool {

// Streams `file` on `bars` (position in the list = device block), every colour at
// `brightness`. Returns after `passes` passes of the loop, or never without it.
void streamRow(const std::vector<const Bar*>& bars, const std::string& file,
               unsigned char brightness, std::optional<unsigned int> passes);

}  // namespace lumen_tool
