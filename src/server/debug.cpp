/*
 * Reads the environment once at start-up to set the debug flag.
 */
#include "debug.h"

#include <cstdlib>

namespace lumend {

const bool debugOn = std::getenv("DEBUG") != nullptr;

}  // namespace lumend
