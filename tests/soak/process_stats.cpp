/*
 * Finds the test's own lumend child process and reads its resident memory from Linux /proc.
 * daemonPid lists the numeric entries of /proc, has parentAndStart parse each one's stat line, and
 * keeps the child of this process named lumend that started last. residentKiB then reads the VmRSS
 * line of that pid's status file and returns the figure in KiB, or 0 when it cannot.
 */
#include "process_stats.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace lumend::test {

namespace {

// Parent pid and start time (clock ticks) of a process, from /proc/PID/stat.
bool parentAndStart(const std::string& pid, pid_t& parent, unsigned long long& start,
                    std::string& name) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    if (!std::getline(stat, text)) {
        return false;
    }
    // The command name is in parentheses and may hold blanks; fields follow the last ')'.
    const std::size_t open = text.find('(');
    // The name may itself hold ')', so the last one marks its end; the name is field 2, so
    // counting of the following fields starts at 3.
    const std::size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) {
        return false;
    }
    name = text.substr(open + 1, close - open - 1);
    // Skipping the ')' and the blank after it leaves the fields separated by single blanks, which
    // >> reads one at a time.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 4) {
            parent = static_cast<pid_t>(std::atol(field.c_str()));
        } else if (i == 22) {
            start = std::strtoull(field.c_str(), nullptr, 10);
        }
    }
    return true;
}

}  // namespace

pid_t daemonPid() {
    pid_t found = -1;
    unsigned long long newest = 0;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return -1;
    }
    while (const dirent* entry = readdir(proc)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        pid_t parent = 0;
        unsigned long long start = 0;
        std::string name;
        if (parentAndStart(pid, parent, start, name) && parent == getpid() && name == "lumend" &&
            start >= newest) {
            newest = start;
            found = static_cast<pid_t>(std::atol(pid.c_str()));
        }
    }
    closedir(proc);
    return found;
}

std::size_t residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind at position 0 is a prefix test; strtoull skips the blanks after "VmRSS:" and stops
        // at " kB". A vanished process or a missing line gives 0.
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtoull(line.c_str() + 6, nullptr, 10);
        }
    }
    return 0;
}

}  // namespace lumend::test
