// Umbrella header of the device protocol library.
#pragma once

#include "lumen-lib/colors.h"
#include "lumen-lib/protocol.h"
