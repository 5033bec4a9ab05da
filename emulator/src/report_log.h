// The optional report log named by LUMEN_EMU_LOG: one line per received report,
// "<path> <length> <hex bytes>", appended and flushed at once so that another process can
// read the bytes a bar received.
#pragma once

#include <cstddef>
#include <string>

namespace lumen::emulator {

void logReport(const std::string& path, const unsigned char* report, std::size_t length);

}  // namespace lumen::emulator
