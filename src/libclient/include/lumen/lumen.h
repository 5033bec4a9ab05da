// Umbrella header of the client and widget library.
#pragma once

#include "lumen/animations.h"
#include "lumen/client.h"
#include "lumen/combiner.h"
#include "lumen/device_color.h"
#include "lumen/group.h"
#include "lumen/net_client.h"
#include "lumen/widgets.h"
