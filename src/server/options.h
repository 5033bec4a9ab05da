// The daemon's command line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace lumend {

struct Options {
    int port = 0;                    // 0: the system chooses
    int fake = -1;                   // -1: real bars; otherwise the number of fake devices
    bool listenCin = true;           // forward standard input as commands
    std::vector<std::string> files;  // command files, in order
};

enum class CommandLine {
    run,           // serve with the options read
    help,          // "-h" or "--help": usage, exit status 0
    missingValue,  // an option that needs a value came last: usage, exit status 2
};

// Examines argv[1..argc) from left to right into `options`.
CommandLine parseCommandLine(int argc, const char* const* argv, Options& options);

void writeUsage(std::ostream& out, const char* program);

}  // namespace lumend
