// The coordinate reader on a view, for callers that re-read their text on every step.
#pragma once

#include <string_view>

#include "lumen/coord.h"

namespace lumen {

void parseCoord(std::string_view v, Coord& target);

}  // namespace lumen
