#include "options.h"

#include <cstdlib>
#include <string_view>

namespace lumend {

namespace {

// Decimal, 0x hexadecimal or 0 octal with an optional sign; no leading number gives 0.
int toInt(const char* text) {
    return static_cast<int>(std::strtol(text, nullptr, 0));
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            return CommandLine::help;
        }
        if (arg == "-n") {
            options.listenCin = false;
            continue;
        }
        const bool isFake = arg == "-f";
        if (isFake || arg == "-p" || arg == "--port") {
            // The value is always taken, even when it looks like an option.
            if (i + 1 >= argc) {
                return CommandLine::missingValue;
            }
            (isFake ? options.fake : options.port) = toInt(argv[++i]);
            continue;
        }
        options.files.emplace_back(arg);
    }
    return CommandLine::run;
}

void writeUsage(std::ostream& out, const char* program) {
    out << "usage: " << program << " [-n] [-f fakeDeviceCount] [-p port] [FILES...]\n"
        << "\t -n: Do not listen on stdin\n"
        << "\t -p PORT: TCP port to listen on\n"
        << "\t FILES: files containing commands to run\n";
}

}  // namespace lumend
