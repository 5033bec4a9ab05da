// The daemon's command line: the input is split at NUL bytes into the arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "options.h"

// The program name comes first. Input "a\0b" gives lumend a b, and an empty input or a trailing
// NUL adds an empty argument.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words{"lumend"};
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    words.push_back(word);
    // The pointers point into words, which must outlive the parse. The final null ends the list as
    // main's argv does.
    std::vector<const char*> argv;
    for (const std::string& w : words) {
        argv.push_back(w.c_str());
    }
    argv.push_back(nullptr);

    lumend::Options options;
    // The trailing null is not counted.
    const int argc = static_cast<int>(words.size());
    const lumend::CommandLine outcome = lumend::parseCommandLine(argc, argv.data(), options);
    // Every file named is one argument; none is invented.
    if (options.files.size() >= words.size()) {
        std::abort();
    }
    if (outcome != lumend::CommandLine::run) {
        // Whenever the parse does not ask to run, the usage text must begin with "usage: lumend ".
        std::ostringstream usage;
        lumend::writeUsage(usage, argv[0]);
        if (usage.str().rfind("usage: lumend ", 0) != 0) {
            std::abort();
        }
    }
    return 0;
}
