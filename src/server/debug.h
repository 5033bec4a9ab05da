// The daemon's debug flag.
#pragma once

namespace lumend {

// True when DEBUG is present in the environment at start, whatever its value.
extern const bool debugOn;

}  // namespace lumend
