// The lumen command-line utility: commands over the bars plugged in.
#pragma once

#include <string>
#include <vector>

namespace lumen_tool {

// Runs the utility with the arguments that follow the program name; returns the exit
// status: 0 done, 1 failed (a missing bar, an unreadable or refused file), 2 bad usage.
int run(const std::vector<std::string>& arguments);

}  // namespace lumen_tool
