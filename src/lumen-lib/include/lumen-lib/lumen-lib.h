// Umbrella header of the device protocol library.
#pragma once

#include "lumen-lib/colors.h"
#include "lumen-lib/console.h"
#include "lumen-lib/protocol.h"
#include "lumen-lib/sequence.h"
#include "lumen-lib/stream.h"
