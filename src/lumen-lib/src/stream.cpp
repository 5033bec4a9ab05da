// Live playback of sequence files from the host.
#include <atomic>
#include <cstdint>

#include "lumen-lib/protocol.h"

std::atomic<std::uint8_t> running_threads{0};
