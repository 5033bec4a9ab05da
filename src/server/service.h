// Service start-up: the in-process client, the group of all devices, the listener, the banner
// and the command feeders.
#pragma once

#include <lumen/client.h>
#include <lumen/group.h>

#include "options.h"

namespace lumend {

// Set once by startService, never freed.
extern lumen::Client* mainClient;
extern lumen::Group* lumenGroup;

// Returns the port actually bound. Raises boost::system::system_error when the listener cannot
// be opened; nothing is started then.
int startService(const Options& options);

}  // namespace lumend
