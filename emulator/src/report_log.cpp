/*
 * Appends a hex dump of each received report to the file named by LUMEN_EMU_LOG. logFile opens
 * that file once per process, on the first report, and keeps the descriptor. An unset or empty
 * name, or a failed open, turns logging off for the rest of the process.
 */
#include "report_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace lumen::emulator {
namespace {

int logFile() {
    // A static local is initialised once even when several threads call at the same time.
    static const int fd = [] {
        const char* name = std::getenv("LUMEN_EMU_LOG");
        if (name == nullptr || *name == '\0')
            return -1;
        const int opened = ::open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (opened < 0)
            std::fprintf(stderr, "lumen-emulator: cannot open log %s\n", name);
        return opened;
    }();
    return fd;
}

}  // namespace

void logReport(const std::string& path, const unsigned char* report, std::size_t length) {
    const int fd = logFile();
    if (fd < 0)
        return;
    // One write per line: O_APPEND keeps lines from several bars and processes whole.
    std::string line = path + ' ' + std::to_string(length) + ' ';
    // Path p with bytes {0x0a, 0xff} gives the line "p 2 0aff".
    static constexpr char kDigits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < length; ++i) {
        line += kDigits[report[i] >> 4];
        line += kDigits[report[i] & 0x0F];
    }
    line += '\n';
    // A failed write is reported and the line is lost, with no retry.
    if (::write(fd, line.data(), line.size()) < 0) {
        std::perror("lumen-emulator: log");
    }
}

}  // namespace lumen::emulator
