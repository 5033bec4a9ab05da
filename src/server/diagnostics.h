// The daemon's messages on standard error go through the library's one-write messages.
#pragma once

#include <lumen/message.h>

namespace lumend {

using lumen::message;

}  // namespace lumend
