// The process-wide set of simulated bars. Loaded on first use from LUMEN_EMU_BARS or
// LUMEN_EMU_FILE unless setBars() came first.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "bar.h"

namespace lumen::emulator {

std::vector<std::shared_ptr<Bar>> bars();
std::shared_ptr<Bar> barAt(std::size_t index);  // throws std::out_of_range
std::shared_ptr<Bar> barByPath(std::string_view path);

}  // namespace lumen::emulator
